#include "core/ShowPipeline.h"
#include "base/TraceLog.h"
#include "core/ModelTexts.h"

#include "base/Async.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"

namespace vx {

ShowPipeline::ShowPipeline(Host& host, const Platform& platform, const StageSettings& settings,
                           CaptureEngine& engine)
    : host_(host), platform_(platform), settings_(settings), engine_(engine) {}

QCoro::Task<> ShowPipeline::show(StageSource source, std::optional<StageSettings::Transition> transition,
                                 bool keepFollowing) {
    const auto alive = lifetime_.token();
    if (!keepFollowing && host_.following()) host_.setFollowing(false);
    host_.stopCountdown();

    std::optional<ContentFilter> filter;
    if (source.isSample()) co_return;
    const std::uint64_t holdsAtFilter = host_.guardHoldsPlaced();
    if (const auto* d = source.display()) {
        if (!keepFollowing) host_.count(Telemetry::Feature::screenShown);
        filter = host_.displayFilter(*d);
    } else if (const auto* w = source.window()) {
        if (!keepFollowing) host_.count(Telemetry::Feature::windowShown);
        if (w->owningApplication && host_.isGuardedApp(w->owningApplication->appId)) {
            host_.refusePrivateWindow(*w, source.detail);
            co_return;
        }
        filter = ContentFilter::window(*w);
    }
    // Only requests that reach the capture overtake earlier ones: a refused window leaves a
    // show still on its way to run its course, as the stream will show it.
    const quint64 request = ++stageRequest_;
    const QSizeF pixels = captureSize(filter->contentRect().size(), filter->pointPixelScale());
    if (StageView* view = host_.stageView()) {
        view->setTransitionOnce(transition);
        view->holdPicture(false);
    }
    host_.resetCompanions();
    host_.setFrozen(false);
    // The guard's hold stays until the new capture is in force: until then the stream may still
    // show a guarded window through a filter the guard failed to update.

    traceSwitch("show");
    try {
        co_await startCapture(*filter, pixels, std::nullopt);
    } catch (const std::exception& e) {
        if (!alive || request != stageRequest_) co_return;
        if (StageView* view = host_.stageView()) view->dropHold();
        // The stream kept what an overtaken show put there; the model says so.
        if (auto overtaken = std::exchange(overtakenShow_, std::nullopt))
            showSucceeded(overtaken->source, overtaken->scale, overtaken->pixels, overtaken->holdsAtFilter);
        host_.setErrorMessage(QStringLiteral("Couldn't show ") + source.title + QStringLiteral(": ") +
                              failureText(e));
        co_return;
    }
    if (!alive) co_return;
    traceSwitch("capture started");
    if (request != stageRequest_) {
        overtakenShow_ = OvertakenShow{source, filter->pointPixelScale(), pixels, holdsAtFilter};
        co_return;
    }
    overtakenShow_.reset();
    showSucceeded(source, filter->pointPixelScale(), pixels, holdsAtFilter);
}

void ShowPipeline::showSucceeded(const StageSource& source, double scale, QSizeF pixels,
                                 std::uint64_t holdsAtFilter) {
    // A window's capture shows that window alone; a display's filter may miss a guarded window
    // that appeared while its capture started.
    if (source.display())
        host_.endGuardHoldAnswered(holdsAtFilter);
    else
        host_.endGuardHold();
    host_.unveil();
    const auto& current = host_.current();
    const bool same = current && current->id == source.id;
    host_.setCurrent(source);
    host_.checkSites();
    StageView* view = host_.stageView();
    if (!same && view) {
        const auto* w = source.window();
        if (w && settings_.nameTagOn() && !host_.privateTabShowing()) {
            QImage icon;
            if (w->owningApplication) {
                QIcon i = platform_.appIcon(w->owningApplication->pid);
                if (i.isNull()) i = w->owningApplication->icon;
                if (!i.isNull()) icon = i.pixmap(128, 128).toImage();
            }
            view->showNameTag(icon, w->owningApplication ? w->owningApplication->name : source.detail);
        } else {
            view->hideNameTag();
        }
    }
    // A new picture starts with a clean canvas, also when the same source is shown again.
    host_.clearDrawing();
    host_.saveLastSetup();
    host_.setLastSetup(std::nullopt);
    host_.sourceChanged(scale);
    if (view) view->setSourceAspect(pixels.width() / pixels.height());
    host_.setErrorMessage(std::nullopt);
}

QCoro::Task<> ShowPipeline::startCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) {
    const auto alive = lifetime_.token();
    const CaptureStart start = co_await engine_.startCapture(std::move(filter), size, crop);
    if (!alive) co_return;
    spawn(releaseHoldWhenShown(start), "release of the held picture");
}

QCoro::Task<> ShowPipeline::releaseHoldWhenShown(CaptureStart start) {
    const auto alive = lifetime_.token();
    // The first frame of the new content, whatever became of the frames before it.
    const StartOutcome outcome = co_await start.shown();
    if (!alive || outcome != StartOutcome::shown) co_return;
    if (StageView* view = host_.stageView()) view->releaseHold();
}

QCoro::Task<> ShowPipeline::retarget(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) {
    return startCapture(std::move(filter), size, crop);
}

QCoro::Task<> ShowPipeline::takeOffStage(bool animated) {
    const quint64 request = ++stageRequest_;
    const auto alive = lifetime_.token();
    if (StageView* view = host_.stageView()) {
        if (animated)
            view->holdPicture(false);
        else
            view->dropHold();
    }
    co_await engine_.stopCapture();
    if (!alive) co_return;
    overtakenShow_.reset();
    // The capture is stopped whatever came after, so the model says so; a newer show owns the
    // held picture and the status line.
    clearStage();
    if (request != stageRequest_) co_return;
    if (StageView* view = host_.stageView()) view->releaseHold();
    host_.setErrorMessage(std::nullopt);
}

QCoro::Task<> ShowPipeline::recaptureDisplay(CaptureDisplay display) {
    const ContentFilter filter = host_.displayFilter(display);
    const auto alive = lifetime_.token();
    QString failure;
    try {
        co_await startCapture(filter, captureSize(filter.contentRect().size(), filter.pointPixelScale()),
                              std::nullopt);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (failure.isEmpty() || !alive) co_return;
    // The running stream still has the old filter, which may show a guarded application or
    // notifications the presenter asked to leave out: the display comes off stage rather than
    // going on as if it had been applied.
    const auto& current = host_.current();
    const auto* shown = current ? current->display() : nullptr;
    if (!shown || shown->displayID != display.displayID) co_return;
    co_await takeOffStage(false);
    if (alive) host_.setErrorMessage(QStringLiteral("Capture stopped: ") + failure);
}

void ShowPipeline::clearStage() {
    host_.unveil();
    host_.setCurrent(std::nullopt);
    host_.setFrozen(false);
    host_.endGuardHold();
    if (StageView* view = host_.stageView()) view->setHasPicture(false);
    host_.clearTracking();
}

void ShowPipeline::captureStopped(const CaptureError& error) {
    // Closing the window on stage is the presenter's doing, not a failure to report.
    if (error.code() == CaptureError::Code::WindowClosed) {
        host_.windowOnStageClosed();
        return;
    }
    if (StageView* view = host_.stageView()) view->dropHold();
    clearStage();
    host_.setErrorMessage(QStringLiteral("Capture stopped: ") + error.description());
}

void ShowPipeline::firstFrame() {
    // Frames that arrive while nothing is on stage leave the idle screen in place.
    if (!host_.current()) return;
    if (StageView* view = host_.stageView()) view->setHasPicture(true);
}

} // namespace vx
