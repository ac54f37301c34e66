#include "render/StageRender.h"

#include "render/PanelRender.h"
#include "render/RenderArgs.h"
#include "render/SampleDeck.h"
#include "render/SampleIdleScreen.h"
#include "render/SampleInk.h"
#include "render/SampleModel.h"
#include "controls/SymbolIcon.h"
#include "core/Services.h"
#include "model/KeyCombo.h"
#include "model/StageSettings.h"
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

void drawTidySample(InkCanvas& ink);

// The sample drawings in the stage's drawing colour: with `box` a box, an arrow and a wavy pen
// line; with `tidy` the rough strokes before and after tidying.
std::unique_ptr<InkCanvas> sampleInk(StageView& view, const std::shared_ptr<Clock>& clock, bool box,
                                     bool tidy) {
    auto ink = stageInk(view, clock);
    ink->setColor(sampleInkColor());
    if (box) addSampleStrokes(*ink, true);
    if (tidy) drawTidySample(*ink);
    return ink;
}

// A hand-drawn polyline through `corners`: `n` points per side, wobbling by `jitter`.
QList<QPointF> roughPolyline(const QList<QPointF>& corners, int n, double jitter) {
    const auto wobble = [](double v) { return 0.006 * std::sin(23 * v) + 0.003 * std::sin(61 * v); };
    QList<QPointF> points;
    for (qsizetype c = 0; c + 1 < corners.size(); ++c) {
        const QPointF a = corners[c], b = corners[c + 1];
        for (int k = 0; k < n; ++k) {
            const double t = double(k) / n;
            points << a + t * (b - a) + jitter * QPointF(wobble(a.x() + 7 * t), wobble(b.y() + 5 * t));
        }
    }
    points << corners.last();
    return points;
}

// Seven rough strokes: an open oval, a rectangle, a triangle, a wavy line, an arrow in one stroke,
// and a line with a V at its top end that the tidier can join into an arrow.
QList<QList<QPointF>> roughStrokes() {
    QList<QPointF> oval, wave;
    for (int i = 0; i < 90; ++i) {
        const double a = 0.8 + 0.8 * 2 * M_PI * i / 90;
        oval << QPointF(
            0.17 + 0.5625 * std::cos(a) * (0.09 + 0.006 * std::sin(23 * a) + 0.003 * std::sin(61 * a)),
            0.3 + std::sin(a) * (0.085 + 0.006 * std::sin(23 * (a + 1)) + 0.003 * std::sin(61 * (a + 1))));
    }
    for (int i = 0; i <= 40; ++i)
        wave << QPointF(0.33 + 0.0035 * i,
                        0.13 + 0.0005 * i + 0.6 * (0.006 * std::sin(0.92 * i) + 0.003 * std::sin(2.44 * i)));
    return {
        oval,
        roughPolyline({{0.04, 0.55}, {0.3, 0.56}, {0.29, 0.75}, {0.05, 0.74}, {0.04, 0.55}}, 25, 1),
        roughPolyline({{0.06, 0.95}, {0.17, 0.79}, {0.29, 0.96}, {0.07, 0.95}}, 25, 1),
        wave,
        roughPolyline({{0.34, 0.45}, {0.46, 0.36}, {0.442, 0.411}, {0.46, 0.36}, {0.427, 0.3475}}, 12, 0.4),
        roughPolyline({{0.402, 0.92}, {0.398, 0.62}}, 30, 0.4),
        roughPolyline({{0.383, 0.655}, {0.401, 0.61}, {0.417, 0.652}}, 8, 0.3)};
}

// The rough strokes as drawn on the left half, and tidied into neat shapes on the right half.
void drawTidySample(InkCanvas& ink) {
    const auto strokes = roughStrokes();
    ink.setTool(InkCanvas::DrawTool::pen);
    for (const bool tidy : {false, true}) {
        ink.setTidiesShapes(tidy);
        const QPointF shift(tidy ? 0.5 : 0, 0);
        for (QList<QPointF> points : strokes) {
            for (QPointF& p : points)
                p += shift;
            for (const QPointF& p : points)
                ink.draw(p);
            ink.draw(std::nullopt);
        }
    }
}

} // namespace

int renderStage(const QStringList& arguments, std::shared_ptr<Defaults> appDefaults,
                const QString& outputRoot) {
    const RenderArgs args(arguments);
    SimPlatform sim;
    const Platform platform = samplePlatform(sim);
    auto model = sampleAppModel(platform, Services::make(platform), arguments, std::move(appDefaults));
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
    const bool sketch = args.has("--draw");
    const bool tidy = args.has("--tidy");
    const bool drawing = sketch || tidy;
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
        ink = sampleInk(view, sim.clock, sketch, tidy);
        view.onInkRelayout = [&ink] { ink->relayout(); };
    }
    if (args.has("--features")) {
        view.setLiveCaption(
            deck ? QStringLiteral("and renewals are the highest they've ever been")
                 : QStringLiteral(
                       "So this is the latency panel, and you can see the spike right after the deploy"));
        view.layoutCaptions();
        view.showKeys(KeyCombo{3, KeyCombo::control | KeyCombo::shift}.displayText(platform.keyNames.get()));
    }
    view.layout();
    if (args.has("--blurred")) {
        StageView::Settings blurred = view.settings();
        blurred.blurredBackdrop = true;
        view.apply(blurred);
        view.blurBackdropNow();
    }
    if (args.has("--private")) {
        view.setVeil(
            std::pair{QStringLiteral("Private window"), QStringLiteral("Not shared with the audience")});
        view.layout();
    }
    if (args.has("--name-tag")) view.setNameTagNow(browserIcon(), QStringLiteral("Safari"));
    const bool idle = args.has("--idle");
    if (idle &&
        !showSampleIdleScreen(view, args, model->settings().presenterName(), *platform.paths, outputRoot))
        return 1;
    sim.clock->advance(kSettle);
    // Set last, so the still shows the whole five minutes whatever the settling took.
    if (idle && args.has("--countdown")) view.setCountdownEnd(sim.clock->wallNow().addMSecs(299500));
    const QImage still = view.picture();
    if (still.isNull()) {
        printRenderError(QStringLiteral("context failed"));
        return 1;
    }
    return writeRender(still,
                       {args.has("--stdout"), QStringLiteral("velantrix-stage-layout.png"), outputRoot});
}

} // namespace vx
