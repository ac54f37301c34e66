#include "core/MainTimer.h"

#include "base/Async.h"
#include "model/StageSettings.h"
#include "stage/CaptureEngine.h"

#include <algorithm>
#include <cmath>

namespace vx {

MainTimer::MainTimer(Host& host, const Platform& platform, const StageSettings& settings,
                     CaptureEngine& engine, MeasureShape measureShape)
    : host_(host), platform_(platform), settings_(settings), engine_(engine),
      measureShape_(std::move(measureShape)), glow_(platform) {}

MainTimer::~MainTimer() = default;

// --- the timer -------------------------------------------------------------------------------------------

bool MainTimer::pointerEffectsOn() const {
    const StageSettings& s = settings_;
    return s.spotlightOn() || s.haloOn() || s.zoomOn() || s.drawOn();
}

double MainTimer::interval() const {
    const auto& current = host_.current();
    const bool windowOnStage = current && current->isWindow();
    if (pointerEffectsOn()) return 1.0 / 60;
    if (settings_.glowOn() && windowOnStage) {
        // The glow keeps up with a window that moves; around a still one it only waits.
        const bool moving = platform_.clock->now() - sourceMoved_ < kMovingSeconds;
        return moving ? 1.0 / 60 : 0.1;
    }
    if (settings_.glowOn()) return 1.0 / 30;
    if (host_.guardWatching()) return 0.1;
    if (windowOnStage) return 0.1;
    return 0.5;
}

void MainTimer::update() {
    const double wanted = interval();
    if (timer_ && timer_->isActive() && std::abs(timer_->interval() - wanted) < 0.001) return;
    timer_ = std::make_unique<Timer>(platform_.clock);
    const auto alive = lifetime_.token();
    // Each firing runs the tick as its own main-thread task, never inside the timer's callback.
    timer_->start(wanted, true, [this, alive] {
        onMain([this, alive] {
            if (alive) fire();
        });
    });
    host_.intervalChanged();
}

void MainTimer::sourcesReloaded() {
    lastReload_ = platform_.clock->now();
}

void MainTimer::fire() {
    const double now = platform_.clock->now();
    if (now - lastReload_ > 5.0) {
        lastReload_ = now;
        host_.startSourceReload();
    }
    host_.checkFollow();
    host_.checkSites();
    const auto& current = host_.current();
    if (!current) {
        hideGlow();
        host_.hideOverlays();
        return;
    }
    host_.checkGuard();
    ++tick_;
    // At 60 firings a second the frame is read every sixth one, unless something drawn on the
    // presenter's screen has to stay exactly on the window.
    const bool skip = sourceRect_ && pointerEffectsOn() && !settings_.glowOn() &&
                      !host_.overlaysNeedExactFrame() && tick_ % 6 != 0;
    if (!skip) trackSourceWindow(*current);
    updateGlow();
    host_.trackPointer();
    host_.updateOverlays();
    update();
}

// --- the shared window -----------------------------------------------------------------------------------

void MainTimer::sourceChanged(double scale) {
    sourceScale_ = scale;
    sourceMoved_ = platform_.clock->now();
    closedWindow_.reset();
    sourceRect_.reset();
    sourceShape_.reset();
    // The first measurement waits a quarter of a second for the new picture.
    shapeChecked_ = platform_.clock->now() - 0.75;
}

void MainTimer::sourceWindowGone(std::uint32_t window) {
    // The take-off runs across later firings and may meet the capture's own notice.
    if (closedWindow_ != window) host_.sourceClosed();
    closedWindow_ = window;
}

void MainTimer::clear() {
    sourceRect_.reset();
    sourceShape_.reset();
    resetCompanions();
    hideGlow();
}

void MainTimer::resetCompanions() {
    companions_.clear();
    companionScreen_.reset();
    ++companionSwitch_; // a companion capture still in flight is dropped when it completes
}

void MainTimer::setCompanions(std::vector<std::uint32_t> windows) {
    companions_ = std::move(windows);
}

bool MainTimer::isCompanion(std::uint32_t window) const {
    return std::find(companions_.begin(), companions_.end(), window) != companions_.end();
}

void MainTimer::trackSourceWindow(const StageSource& source) {
    if (const auto* d = source.display()) {
        // As the system has it now: the source list is up to five seconds old after a change.
        sourceRect_ = ScreenRect(platform_.windowList->displayFrame(d->displayID).value_or(d->frame));
        sourceOnScreen_ = true;
        return;
    }
    const auto* w = source.window();
    if (!w) return;
    const WindowLookup found = platform_.windowList->lookUp(w->windowID);
    if (found.status == WindowLookup::Status::gone) return sourceWindowGone(w->windowID);
    // A list that cannot be read now says nothing about the window.
    if (!found.entry || !found.entry->bounds) return;
    const auto& entry = found.entry;
    sourceOnScreen_ = entry->onScreen;
    const ScreenRect frame(*entry->bounds);
    const bool resized = sourceRect_ && (std::abs(sourceRect_->width - frame.width) > 1.0 ||
                                         std::abs(sourceRect_->height - frame.height) > 1.0);
    if (sourceRect_ != frame) sourceMoved_ = platform_.clock->now();
    sourceRect_ = frame;
    if (companionScreen_) {
        if (companionScreen_->qt().adjusted(-1, -1, 1, 1).contains(frame.qt())) {
            engine_.updateCrop(frame.qt().translated(-companionScreen_->x, -companionScreen_->y));
        } else {
            companions_.clear();
            restartCompanions();
        }
    }
    if (resized) host_.sourceResized(captureSize(frame.size(), sourceScale_));
    checkCompanions(w->windowID);
}

void MainTimer::hideGlow() {
    if (glow_.window.visible) glow_.window.orderOut();
}

void MainTimer::updateGlow() {
    const auto& current = host_.current();
    if (settings_.glowOn() && current && sourceRect_ && sourceOnScreen_) {
        if (current->isDisplay()) {
            glow_.update(std::nullopt, std::nullopt, *sourceRect_);
        } else if (const auto* w = current->window()) {
            checkWindowShape(*sourceRect_);
            glow_.update(w->windowID, sourceShape_, *sourceRect_);
        }
        return;
    }
    hideGlow();
}

void MainTimer::checkWindowShape(const ScreenRect& rect) {
    const double now = platform_.clock->now();
    if (now - shapeChecked_ < 1.0 || companionScreen_) return;
    if (host_.pictureHeld()) return;
    const QImage& frame = engine_.latestFrame();
    if (frame.isNull()) return;
    shapeChecked_ = now;
    // A frame of another shape may still belong to the previous source.
    if (frame.width() <= 0 || frame.height() <= 0 || rect.isEmpty()) return;
    if (std::abs(double(frame.width()) / frame.height() - rect.width / rect.height) >= 0.01) return;
    const auto format = frame.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_RGB32)
        return;
    const auto shape = measureShape_ ? measureShape_(frame) : std::nullopt;
    if (!shape) return;
    const double k = rect.width / frame.width(); // pixels to points
    const WindowShape points{shape->left * k, shape->top * k, shape->right * k, shape->bottom * k,
                             shape->radius * k};
    if (points.radius > 60) return;
    sourceShape_ = points;
}

} // namespace vx
