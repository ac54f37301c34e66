#include "render/SampleIdleScreen.h"

#include "render/RenderArgs.h"
#include "render/RenderOutput.h"
#include "render/SampleModel.h"
#include "base/Async.h"
#include "base/SerialQueue.h"
#include "idle/IdleMedia.h"
#include "model/StageSettings.h"
#include "platform/media/FfmpegVideoLoopDecoder.h"
#include "stage/StageView.h"
#include "stage/layers/Transaction.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QPainter>
#include <QPointer>
#include <QRadialGradient>
#include <QTimer>
#include <cmath>

namespace vx {

namespace {

constexpr int kVideoWaitMs = 5000;
const QSize kVideoSize(1920, 1080);
const QSizeF kWallpaper(1920, 1080);

// The first picture of the video at `path`, decoded off the main thread while the main loop runs.
// Null when it cannot be decoded (the reason goes to standard error) or takes longer than the wait.
QImage firstPicture(const QString& path) {
    struct Outcome {
        QImage picture;
        QString error;
        bool done = false;
        QPointer<QEventLoop> loop;
    };
    auto outcome = std::make_shared<Outcome>();
    auto queue = makeThreadQueue(QStringLiteral("velantrix.render-video"));
    queue->post([outcome, path] {
        QImage picture;
        QString error;
        try {
            picture = FfmpegVideoLoopDecoder().firstFrame(path, kVideoSize);
        } catch (const MediaError& e) {
            error = e.description();
        }
        onMain([outcome, picture, error] {
            outcome->picture = picture;
            outcome->error = error;
            outcome->done = true;
            if (outcome->loop) outcome->loop->quit();
        });
    });
    QEventLoop loop;
    outcome->loop = &loop;
    QTimer::singleShot(kVideoWaitMs, &loop, &QEventLoop::quit);
    if (!outcome->done) loop.exec();
    outcome->loop = nullptr;
    if (!outcome->done) {
        // A decode still running must not hold the process, which ends right after the still.
        (void)queue.release();
        printRenderError(
            QStringLiteral("video: no picture from %1 after 5 seconds. The stage is drawn without it.")
                .arg(QFileInfo(path).fileName()));
        return {};
    }
    if (!outcome->error.isEmpty())
        printRenderError(QStringLiteral("video: %1 The stage is drawn without it.").arg(outcome->error));
    return outcome->picture;
}

// The idle video the options name. "--builtin" wins over "--video"; an id that is not one of the
// built-in backgrounds gives no video at all. Empty `error` and no path: no video.
std::optional<QString> idleVideo(const RenderArgs& args, const AppPaths& paths, const QString& outputRoot,
                                 QString* error) {
    std::optional<QString> video;
    if (const auto path = args.after("--video")) {
        video = *path == QLatin1String("-") ? keepInput(outputRoot, QStringLiteral("render-video.mp4"),
                                                        IdleMedia::kMostMovieBytes, error)
                                            : QFileInfo(*path).absoluteFilePath();
        if (video && video->isEmpty()) return std::nullopt;
    }
    if (const auto id = args.after("--builtin")) {
        const bool known =
            std::any_of(builtInBackgrounds.begin(), builtInBackgrounds.end(),
                        [&](const BuiltInBackground& b) { return *id == QLatin1String(b.id); });
        video =
            known ? paths.resource(QStringLiteral("Background-") + *id, QStringLiteral("mp4")) : std::nullopt;
    }
    return video;
}

std::optional<StageView::PresenterSpot> presenterSpot(const RenderArgs& args) {
    const auto word = args.after("--presenter");
    if (!word) return std::nullopt;
    const auto& names = EnumCases<StageView::PresenterSpot>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (*word == QLatin1String(names[i])) return StageView::PresenterSpot(i);
    return std::nullopt;
}

QImage sampleWallpaper() {
    QImage image(kWallpaper.toSize(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    drawSampleWallpaper(painter, QRectF(QPointF(0, 0), kWallpaper));
    return image;
}

} // namespace

void drawSampleWallpaper(QPainter& painter, const QRectF& r) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // 35 degrees up from the bottom left, spread so the far corners take the end colours.
    const double a = 35 * M_PI / 180;
    const QPointF along(std::cos(a), -std::sin(a));
    const double half = (r.width() * std::cos(a) + r.height() * std::sin(a)) / 2;
    QLinearGradient base(r.center() - half * along, r.center() + half * along);
    base.setColorAt(0, QColor::fromRgbF(0.12f, 0.1f, 0.3f));
    base.setColorAt(1, QColor::fromRgbF(0.05f, 0.35f, 0.45f));
    painter.fillRect(r, base);
    struct Spot {
        QColor colour;
        QPointF centre; // fractions, y from the top
        double radius;
    };
    const Spot spots[] = {{QColor(255, 149, 0), {0.2, 0.25}, 420},
                          {QColor(255, 45, 85), {0.8, 0.7}, 520},
                          {QColor(48, 176, 199), {0.55, 0.1}, 300}};
    for (const Spot& s : spots) {
        const QPointF centre(r.left() + s.centre.x() * r.width(), r.top() + s.centre.y() * r.height());
        QRadialGradient glow(centre, s.radius);
        QColor inner = s.colour, outer = s.colour;
        inner.setAlphaF(0.55f);
        outer.setAlphaF(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        painter.fillRect(r, glow);
    }
    painter.restore();
}

bool showSampleIdleScreen(StageView& view, const RenderArgs& args, const QString& presenterName,
                          const AppPaths& paths, const QString& outputRoot) {
    view.setHasPicture(false);
    withoutActions([&] { view.captureLayer()->setContents(QImage()); });
    StageView::Settings s = view.settings();
    s.captionOn = false;
    s.idleTitle = QStringLiteral("Back in a moment");
    s.idleSubtitle = QStringLiteral("Corvanel quarterly update");
    if (args.has("--background")) s.idleBackground = sampleWallpaper();
    QString error;
    const std::optional<QString> video = idleVideo(args, paths, outputRoot, &error);
    if (!error.isEmpty()) {
        printRenderError(QStringLiteral("write failed: ") + error);
        return false;
    }
    if (video) s.idleBackgroundVideo = QUrl::fromLocalFile(*video);
    if (args.after("--builtin")) s.idleBackgroundShade = 0.12;
    s.idleLogoHidden = args.has("--no-logo");
    if (args.has("--presenter")) {
        QImage photo;
        if (args.has("--photo"))
            photo = StageSettings::croppedPhoto(samplePresenterPhoto(), 1.7, 0.5, 0.36).value_or(QImage());
        s.presenter =
            StageView::Presenter{presenterName, QStringLiteral("Head of Platform · Corvanel"), photo, {}};
        if (const auto spot = presenterSpot(args)) s.presenterSpot = *spot;
    }
    view.apply(s);
    view.layoutCaptions();
    if (video) view.setIdleVideoPoster(firstPicture(*video));
    view.layout();
    return true;
}

} // namespace vx
