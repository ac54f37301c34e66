#include "render/StageRender.h"

#include "render/PanelRender.h"
#include "render/RenderArgs.h"
#include "render/SampleDeck.h"
#include "render/SampleModel.h"
#include "controls/SymbolIcon.h"
#include "core/Services.h"
#include "platform/sim/SimPlatform.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"

#include <QLinearGradient>
#include <QPainter>

namespace vx {

namespace {

const QSizeF kStage(1280, 720);
constexpr double kScale = 2;
// Long enough for every layout animation to settle, short of the keycaps fading out.
constexpr double kSettle = 1.0;

// The camera stand-in: a teal-to-indigo gradient, top to bottom.
QImage cameraGradient() {
    QImage image(320, 180, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, 0, image.height());
    g.setColorAt(0, QColor(48, 176, 199));
    g.setColorAt(1, QColor(88, 86, 214));
    p.fillRect(image.rect(), g);
    return image;
}

// The desktop's web browser icon, or a generic globe where the icon theme has none.
QImage browserIcon() {
    const QIcon themed = QIcon::fromTheme(QStringLiteral("web-browser"));
    const QPixmap pixmap = themed.isNull() ? SymbolIcon::pixmap(QStringLiteral("globe"), 128, Qt::white)
                                           : themed.pixmap(128, 128);
    return pixmap.toImage();
}

// The sample drawing: a box, an arrow and a wavy pen line, in the stage's drawing colour.
std::unique_ptr<InkCanvas> drawSampleInk(StageView& view, const std::shared_ptr<Clock>& clock) {
    auto place = [&view](PicturePoint p) { return view.viewPoint(p); };
    auto lineWidth = [&view] { return std::max(3.0, 0.007 * view.bounds().height()); };
    auto ink = std::make_unique<InkCanvas>(view.drawHost, place, lineWidth, clock);
    ink->setColor(QColor::fromRgbF(1.0f, 0.3f, 0.55f));
    using Tool = InkCanvas::DrawTool;
    ink->addStroke(Tool::box, {{0.05, 0.32}, {0.95, 0.47}});
    ink->addStroke(Tool::arrow, {{0.9, 0.12}, {0.62, 0.2}});
    QList<QPointF> wave;
    for (int i = 0; i <= 40; ++i)
        wave << QPointF(0.1 + 0.02 * i, 0.9 + 0.012 * std::sin(i / 3.0));
    ink->addStroke(Tool::pen, wave);
    return ink;
}

// Options whose pictures are not part of this build yet.
const char* unbuiltOption(const RenderArgs& args) {
    for (const char* flag : {"--tidy", "--blurred", "--idle"})
        if (args.has(flag)) return flag;
    return nullptr;
}

} // namespace

int renderStage(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot) {
    const RenderArgs args(arguments);
    if (const char* flag = unbuiltOption(args)) {
        printRenderError(QStringLiteral("render failed: %1 is not available in this build yet").arg(flag));
        return 1;
    }
    SimPlatform sim;
    auto model =
        sampleAppModel(sim.platform(), Services::make(sim.platform()), arguments, std::move(appDefaults));
    const bool deck = args.has("--deck");
    const QImage picture = deck ? drawSample(SampleDeck::standard(),
                                             QSizeF(args.has("--wide-source") ? 1740 : 1600, 900), kScale)
                                : drawControlPanel(*model);
    if (picture.isNull()) {
        printRenderError(QStringLiteral("render failed"));
        return 1;
    }

    auto capture = Layer::make();
    capture->setContentsGravity(ContentsGravity::resizeAspect);
    capture->setContents(picture);
    StageView view(capture, sim.clock, sim.reduceMotion);
    view.setSize(kStage);
    view.compositor().setOutputSize((kStage * kScale).toSize());
    view.setSourceAspect(double(picture.width()) / picture.height());
    view.setHasPicture(true);

    auto camera = Layer::make();
    camera->setContents(deck ? drawSample(SamplePerson{}, QSizeF(400, 400), kScale) : cameraGradient());
    view.setCameraVideoAspect(deck ? 1.0 : 16.0 / 9.0);
    view.placeCameraVideo(false);
    if (!args.has("--no-camera")) view.setCameraPreview(camera);

    const bool zoom = args.has("--zoom");
    const bool drawing = args.has("--draw");
    StageView::Settings s = view.settings();
    s.cameraCorner = args.has("--top-left") ? StageView::Corner::topLeft : StageView::Corner::bottomRight;
    s.cameraShape = args.has("--wide") ? StageView::CameraShape::wide : StageView::CameraShape::circle;
    s.spotlightOn = !args.has("--no-spotlight") && !zoom && !drawing;
    s.haloOn = true;
    s.haloColor = QColor::fromRgbF(1.0f, 0.74f, 0.2f);
    s.caption = QStringLiteral("Q4 numbers are in");
    s.captionOn = !args.has("--no-caption");
    s.zoomOn = zoom;
    view.apply(s);
    view.layoutCaptions();
    view.setPointer(zoom ? (deck ? PicturePoint(0.3, 0.62) : PicturePoint(0.75, 0.3))
                         : (deck ? PicturePoint(0.66, 0.6) : PicturePoint(0.5, 0.2)));
    if (zoom) view.updateZoom(false, 0.25);
    std::unique_ptr<InkCanvas> ink;
    if (drawing) {
        ink = drawSampleInk(view, sim.clock);
        view.onInkRelayout = [&ink] { ink->relayout(); };
    }
    if (args.has("--features")) {
        view.setLiveCaption(
            deck ? QStringLiteral("and renewals are the highest they've ever been")
                 : QStringLiteral(
                       "So this is the latency panel, and you can see the spike right after the deploy"));
        view.layoutCaptions();
        view.showKeys(QStringLiteral("⌃⇧F"));
    }
    view.layout();
    if (args.has("--private")) {
        view.setVeil(
            std::pair{QStringLiteral("Private window"), QStringLiteral("Not shared with the audience")});
        view.layout();
    }
    if (args.has("--name-tag")) view.setNameTagNow(browserIcon(), QStringLiteral("Safari"));
    sim.clock->advance(kSettle);
    const QImage still = view.picture();
    if (still.isNull()) {
        printRenderError(QStringLiteral("context failed"));
        return 1;
    }
    return writeRender(still,
                       {args.has("--stdout"), QStringLiteral("velantrix-stage-layout.png"), outputRoot});
}

} // namespace vx
