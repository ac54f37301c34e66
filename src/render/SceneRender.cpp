#include "render/SceneRender.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "platform/sim/SimPlatform.h"
#include "render/RenderOutput.h"
#include "render/SampleDeck.h"
#include "render/SampleInk.h"
#include "render/SwitcherState.h"
#include "render/SwitcherView.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Compositor.h"
#include "stage/layers/Transaction.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

namespace vx::SceneRenderer {

namespace {

const QSizeF kStage(1280, 720);
const QSizeF kScreen(1600, 900);
// Past every animation a step starts, so each frame shows where the steps leave the layers.
constexpr double kSettle = 1.0;
// The own-screen spotlight's radius and how far its beam reaches around the pointer.
constexpr double kOwnRadius = 144;
constexpr double kOwnReach = 1.35 * kOwnRadius;

int fail(const QString& message) {
    printRenderError(message);
    return 1;
}

// The sample slide as the shared window shows it, made once; null when it could not be drawn.
const QImage& deckImage() {
    static const QImage image = drawSample(SampleDeck::standard(), kScreen, 2);
    return image;
}

Layer::Ptr imageLayer(const QImage& image, const QRectF& frame) {
    auto layer = Layer::make();
    withoutActions([&] { layer->setFrame(frame); });
    layer->setContents(image);
    return layer;
}

// The steps of one stage scene, run after the view has its picture and camera.
using StageStep = std::function<void(StageView&, SimPlatform&, std::unique_ptr<InkCanvas>&)>;

std::optional<QByteArray> stageFrame(std::optional<PicturePoint> pointer, bool camera,
                                     const StageStep& step) {
    if (deckImage().isNull()) return std::nullopt;
    SimPlatform sim;
    auto picture = Layer::make();
    picture->setContentsGravity(ContentsGravity::resizeAspect);
    picture->setContents(deckImage());
    StageView view(picture, sim.clock, sim.reduceMotion);
    view.setSize(kStage);
    view.setSourceAspect(16.0 / 9.0);
    view.setHasPicture(true);
    if (camera) {
        auto person = Layer::make();
        person->setContents(drawSample(SamplePerson{}, QSizeF(400, 400), 2));
        view.setCameraVideoAspect(1);
        view.placeCameraVideo(false);
        view.setCameraPreview(person);
    }
    std::unique_ptr<InkCanvas> ink;
    step(view, sim, ink);
    if (pointer != view.pointer()) view.setPointer(pointer);
    view.updateSpotlight(false);
    if (view.settings().zoomOn) view.updateZoom(false, 0.25);
    view.layout();
    sim.clock->advance(kSettle);
    return renderPNG(view.root(), kStage.width(), kStage.height(), 1);
}

void changeSettings(StageView& view, const std::function<void(StageView::Settings&)>& change) {
    StageView::Settings s = view.settings();
    change(s);
    view.apply(s);
}

QList<Scene> makeScenes() {
    const auto six = [](std::optional<QByteArray> (*frame)(PicturePoint)) {
        return [frame](int n) { return frame(pointerPositions[std::size_t(n)]); };
    };
    return {
        {QStringLiteral("spotlight"), 6, six(spotlightFrame)},
        {QStringLiteral("zoom"), 6, six(zoomFrame)},
        {QStringLiteral("draw"), 1, [](int) { return drawFrame(PicturePoint(0.75, 0.35)); }},
        {QStringLiteral("camera"), 2, cameraFrame},
        {QStringLiteral("mine-spotlight"), 6,
         [](int n) { return ownSpotlightFrame(false, pointerPositions[std::size_t(n)], 0.2); }},
        {QStringLiteral("mine-spotlight-dark"), 1,
         [](int) { return ownSpotlightFrame(false, PicturePoint(0.55, 0.6), 0.6); }},
        {QStringLiteral("mine-spotlight-draw"), 1,
         [](int) { return ownSpotlightFrame(true, PicturePoint(0.75, 0.35), 0.4); }},
        {QStringLiteral("switcher"), 2, [](int n) { return switcherFrame(n == 1); }},
    };
}

// A whole decimal number with an optional sign, within [0, count).
std::optional<int> frameNumber(const QString& text, int count) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    if (!whole.match(text).hasMatch()) return std::nullopt;
    bool ok = false;
    const qlonglong n = text.toLongLong(&ok);
    if (!ok || n < 0 || n >= count) return std::nullopt;
    return int(n);
}

int renderAll() {
    for (const Scene& scene : scenes()) {
        for (int n = 0; n < scene.frames; ++n) {
            const auto png = scene.draw(n);
            if (!png) return fail(QStringLiteral("render failed: %1 %2").arg(scene.name).arg(n));
            const QByteArray header =
                QStringLiteral("%1-%2 %3\n").arg(scene.name).arg(n).arg(png->size()).toUtf8();
            if (!writeStdout(header + *png)) return 1;
        }
    }
    return 0;
}

} // namespace

const QList<Scene>& scenes() {
    static const QList<Scene> table = makeScenes();
    return table;
}

int run(const QStringList& arguments) {
    if (arguments.contains(QLatin1String("--list"))) {
        QByteArray list;
        for (const Scene& scene : scenes())
            list += QStringLiteral("%1 %2\n").arg(scene.name).arg(scene.frames).toUtf8();
        return writeStdout(list) ? 0 : 1;
    }
    if (arguments.contains(QLatin1String("--all"))) return renderAll();
    const QString usage = QStringLiteral("usage: --render-scene <name> <frame>, or --render-scene --list");
    const qsizetype at = arguments.indexOf(QLatin1String("--render-scene"));
    if (at < 0 || at + 2 >= arguments.size()) return fail(usage);
    const QString& name = arguments[at + 1];
    const auto scene =
        std::find_if(scenes().begin(), scenes().end(), [&](const Scene& s) { return s.name == name; });
    if (scene == scenes().end()) return fail(usage);
    const auto n = frameNumber(arguments[at + 2], scene->frames);
    if (!n) return fail(usage);
    const auto png = scene->draw(*n);
    if (!png) return fail(QStringLiteral("render failed"));
    return writeStdout(*png) ? 0 : 1;
}

std::optional<QByteArray> renderPNG(const Layer::Ptr& root, double width, double height, double scale) {
    const QSize pixels(int(width * scale), int(height * scale));
    if (pixels.isEmpty()) return std::nullopt;
    Compositor compositor(root);
    compositor.setOutputSize(pixels);
    const QImage layers = compositor.compose();
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    if (layers.isNull() || canvas.isNull()) return std::nullopt;
    canvas.fill(Qt::black);
    {
        QPainter p(&canvas);
        p.drawImage(0, 0, layers);
    }
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !canvas.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

QIcon appIcon(const QString& name) {
    struct Look {
        const char* app;
        const char* symbol;
        QColor tile;
    };
    static const Look looks[] = {
        {"Notes", "note.text", sRGBColor(0.98, 0.78, 0.25)},
        {"Calendar", "calendar", sRGBColor(0.94, 0.30, 0.28)},
        {"Maps", "globe", sRGBColor(0.30, 0.74, 0.42)},
    };
    const auto* look = std::find_if(std::begin(looks), std::end(looks),
                                    [&](const Look& l) { return name == QLatin1String(l.app); });
    const QString symbol =
        look != std::end(looks) ? QString::fromLatin1(look->symbol) : QStringLiteral("app.dashed");
    const QColor tile = look != std::end(looks) ? look->tile : sRGBColor(0.55, 0.57, 0.62);
    constexpr int kSide = 256;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF all(8, 8, kSide - 16, kSide - 16);
        p.fillPath(roundedRect(all, 0.22 * all.width()), tile);
        SymbolIcon::paint(p, all.adjusted(52, 52, -52, -52), symbol, Qt::white);
    }
    return QIcon(QPixmap::fromImage(image));
}

std::optional<QByteArray> spotlightFrame(PicturePoint pointer) {
    return stageFrame(pointer, false, [](StageView& view, SimPlatform&, std::unique_ptr<InkCanvas>&) {
        changeSettings(view, [](StageView::Settings& s) { s.spotlightOn = true; });
        view.updateSpotlight(true);
    });
}

std::optional<QByteArray> zoomFrame(PicturePoint pointer) {
    return stageFrame(pointer, false, [](StageView& view, SimPlatform&, std::unique_ptr<InkCanvas>&) {
        const bool wasOn = view.settings().zoomOn;
        changeSettings(view, [](StageView::Settings& s) { s.zoomOn = true; });
        if (!wasOn) view.updateZoom(true, 0.25);
    });
}

std::optional<QByteArray> drawFrame(PicturePoint pointer) {
    return stageFrame(pointer, false, [](StageView& view, SimPlatform& sim, std::unique_ptr<InkCanvas>& ink) {
        ink = stageInk(view, sim.clock);
        ink->setColor(sampleInkColor());
        addSampleStrokes(*ink, true);
        view.onInkRelayout = [&ink] { ink->relayout(); };
    });
}

std::optional<QByteArray> cameraFrame(int frame) {
    return stageFrame(
        std::nullopt, true, [frame](StageView& view, SimPlatform&, std::unique_ptr<InkCanvas>&) {
            changeSettings(view, [frame](StageView::Settings& s) { s.cameraZoom = frame == 0 ? 1.0 : 2.5; });
            if (!view.cameraPreview()) return;
            view.placeCameraVideo(false);
        });
}

std::optional<QByteArray> ownSpotlightFrame(bool ink, PicturePoint at, double dim) {
    if (deckImage().isNull()) return std::nullopt;
    const QRectF bounds(QPointF(0, 0), kScreen);
    auto root = Layer::make();
    withoutActions([&] { root->setFrame(bounds); });
    root->addSublayer(imageLayer(deckImage(), bounds));

    SimPlatform sim;
    SpotlightOverlay overlay(sim.platform());
    withoutActions([&] {
        overlay.dimHost->setFrame(bounds);
        overlay.dimOutside->setFrame(bounds);
        overlay.dimHost->setOpacity(dim);
        const QRectF beam(at.x * kScreen.width() - kOwnReach, (1 - at.y) * kScreen.height() - kOwnReach,
                          2 * kOwnReach, 2 * kOwnReach);
        overlay.placeBeam(bounds, beam);
        if (overlay.beamRadius != kOwnRadius) {
            overlay.beamRadius = kOwnRadius;
            overlay.beamLayer->setContents(Spotlight::spotlightBeamImage(kOwnReach, 1));
        }
    });
    root->addSublayer(overlay.dimHost);

    std::optional<InkOverlay> drawing;
    if (ink) {
        drawing.emplace(sim.platform());
        withoutActions([&] { drawing->host->setFrame(bounds); });
        const auto& canvas = drawing->ink();
        canvas->relayout();
        canvas->setColor(sampleInkColor());
        addSampleStrokes(*canvas, false);
        root->addSublayer(drawing->host);
    }
    return renderPNG(root, kScreen.width(), kScreen.height(), 1);
}

std::optional<QByteArray> switcherFrame(bool filtered) {
    struct Row {
        const char* id;
        const char* title;
        const char* detail;
        const char* app;
    };
    static const Row rows[] = {
        {"window-1", "Launch plan", "Notes", "Notes"},
        {"window-2", "Team offsite", "Calendar", "Calendar"},
        {"window-3", "Meeting notes", "Notes", "Notes"},
        {"window-4", "Route to the venue", "Maps", "Maps"},
        {"sample-Screen 1", "Screen 1", "3024 x 1964", nullptr},
    };
    QList<StageSource> sources;
    for (const Row& r : rows) {
        StageSource s = StageSource::sample(QString::fromUtf8(r.title), QString::fromUtf8(r.detail), !r.app);
        s.id = QString::fromUtf8(r.id);
        if (r.app) s.icon = appIcon(QString::fromUtf8(r.app));
        sources << s;
    }
    SwitcherState state;
    state.setAll(sources);
    state.setCurrent(QStringLiteral("window-1"));
    state.setSelection(QStringLiteral("window-2"));
    if (filtered) state.setQuery(QStringLiteral("plan"));

    SwitcherView view(state, {}, true);
    const QSize size(view.sizeHint().width(), 180);
    view.resize(size);
    view.ensurePolished();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    view.render(&image);
    return renderPNG(imageLayer(image, QRectF(QPointF(0, 0), size)), size.width(), size.height(), 1);
}

} // namespace vx::SceneRenderer
