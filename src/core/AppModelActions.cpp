// Stage actions: dispatch and the operations behind each action.
#include "core/AppModel.h"
#include "core/ModelTexts.h"

#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "base/TraceLog.h"
#include "stage/CaptureEngine.h"

namespace vx {

// --- dispatch --------------------------------------------------------------------------------------

void AppModel::perform(StageAction action) {
    StageSettings& s = *settings_;
    switch (action) {
    case StageAction::shareWindow:
        traceSwitch("key");
        spawn(shareFocusedWindow(), "share focused window");
        return;
    case StageAction::shareScreen:
        spawn(shareScreenUnderPointer(), "share screen under pointer");
        return;
    case StageAction::follow:
        toggleFollow();
        return;
    case StageAction::stop:
        spawn(takeEverythingOffStage(), "take everything off stage");
        return;
    case StageAction::next:
        cycleSource(+1);
        return;
    case StageAction::previous:
        cycleSource(-1);
        return;
    case StageAction::camera:
        s.setCameraOn(!s.cameraOn());
        return;
    case StageAction::solo:
        toggleSolo();
        return;
    case StageAction::cameraCorner:
        nextCameraCorner();
        return;
    case StageAction::cameraShape:
        nextCameraShape();
        return;
    case StageAction::spotlight:
        s.setSpotlightOn(!s.spotlightOn());
        return;
    case StageAction::halo:
        s.setHaloOn(!s.haloOn());
        return;
    case StageAction::zoom:
        s.setZoomOn(!s.zoomOn());
        return;
    case StageAction::draw:
        s.setDrawOn(!s.drawOn());
        return;
    case StageAction::text:
        s.setTextOn(!s.textOn());
        return;
    case StageAction::freeze:
        toggleFreeze();
        return;
    case StageAction::clear:
        clearEffects();
        return;
    case StageAction::record:
        toggleRecording();
        return;
    case StageAction::liveCaptions:
        s.setLiveCaptionsOn(!s.liveCaptionsOn());
        return;
    case StageAction::keys:
        s.setKeysOn(!s.keysOn());
        return;
    case StageAction::quiet:
        s.setQuietOn(!s.quietOn());
        return;
    case StageAction::pauseGuard:
        setGuardPaused(!guardPaused_); // the setter runs the guard's change handling with the old value
        return;
    case StageAction::music:
        toggleMusic();
        return;
    case StageAction::readyToShare:
        bringStageForward();
        return;
    case StageAction::scene1:
    case StageAction::scene2:
    case StageAction::scene3:
    case StageAction::scene4:
        applySceneSlot(int(action) - int(StageAction::scene1));
        return;
    case StageAction::profile1:
    case StageAction::profile2:
    case StageAction::profile3:
    case StageAction::profile4:
        sceneControl_->switchProfileSlot(int(action) - int(StageAction::profile1));
        return;
    case StageAction::slot1:
    case StageAction::slot2:
    case StageAction::slot3:
    case StageAction::slot4:
    case StageAction::slot5:
    case StageAction::slot6:
    case StageAction::slot7:
    case StageAction::slot8:
    case StageAction::slot9:
        spawn(showPinnedSlot(int(action) - int(StageAction::slot1)), "show pinned source");
        return;
    }
}

void AppModel::reportUnavailable(const QString& feature) {
    setErrorMessage(feature + QStringLiteral(" is not available in this version of Velantrix yet."));
}

// --- putting things on stage -----------------------------------------------------------------------

QCoro::Task<> AppModel::shareFocusedWindow() {
    if (!hasScreenAccess_) {
        setErrorMessage(QStringLiteral("Allow screen recording first, then quit and reopen Velantrix."));
        co_return;
    }
    count(Telemetry::Feature::focusedWindow);
    const auto app = platform_.workspace->frontmostApplication();
    if (!app || app->pid == platform_.ownPid) {
        setErrorMessage(
            QStringLiteral("Switch to the window you want to share first, then press the shortcut."));
        co_return;
    }
    if (isGuardedApp(app->appId)) {
        reportPrivateApp(orThat(app->name));
        showPrivateBadge(app->pid, std::nullopt, orThis(app->name), true);
        co_return;
    }
    const auto windowID = frontWindowID(app->pid, 120, 40);
    if (!windowID) {
        setErrorMessage(orThat(app->name) + QStringLiteral(" has no window to share."));
        co_return;
    }
    const auto alive = lifetime_.token();
    ShareableContent content;
    try {
        content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
    } catch (const std::exception& e) {
        if (alive)
            setErrorMessage(QStringLiteral("Couldn't capture the focused window: ") + failureText(e));
        co_return;
    }
    if (!alive) co_return;
    for (const CaptureWindow& w : content.windows) {
        if (w.windowID != *windowID) continue;
        co_await show(StageSource::fromWindow(w, platform_.appIcon), std::nullopt, false);
        if (!alive) co_return;
        co_await reloadSources();
        co_return;
    }
    // Left out of the answer: the window keeps itself private.
    reportPrivateApp(orThat(app->name));
    showPrivateBadge(std::nullopt, *windowID, orThis(app->name), false);
}

QCoro::Task<> AppModel::shareScreenUnderPointer() {
    const auto alive = lifetime_.token();
    if (displaySources().isEmpty()) {
        co_await reloadSources();
        if (!alive) co_return;
    }
    const QList<StageSource> displays = displaySources();
    if (displays.isEmpty()) co_return;
    // Unreadable, the pointer counts as on no display.
    const auto pointer = platform_.pointer->query();
    std::optional<StageSource> chosen;
    for (const StageSource& source : displays) {
        const CaptureDisplay* d = source.display();
        if (d && pointer && ScreenRect(d->frame).holds(ScreenPoint(pointer->position))) {
            chosen = source;
            break;
        }
    }
    co_await show(chosen.value_or(displays.front()), std::nullopt, false);
}

void AppModel::cycleSource(int step) {
    if (sources_.isEmpty()) return;
    const auto count = sources_.size();
    qsizetype d = step > 0 ? 0 : -1;
    if (current_) {
        for (qsizetype i = 0; i < count; ++i)
            if (sources_[i].id == current_->id) {
                d = i + step;
                break;
            }
    }
    spawn(show(sources_[(d + count) % count], std::nullopt, false), "show next source");
}

QCoro::Task<> AppModel::showPinnedSlot(int slot) {
    if (slot < 0 || slot > 8 || !pins_[std::size_t(slot)]) co_return;
    const PinnedSource pin = *pins_[std::size_t(slot)];
    count(Telemetry::Feature::pinnedSource);
    const auto alive = lifetime_.token();
    co_await reloadSources();
    if (!alive) co_return;
    if (const auto source = resolvePin(pin)) {
        co_await show(*source, std::nullopt, false);
        co_return;
    }
    setErrorMessage(
        QStringLiteral("Pinned source %1 (%2) isn't open right now.").arg(slot + 1).arg(pin.title));
}

// --- camera --------------------------------------------------------------------------------------------

void AppModel::toggleSolo() {
    if (settings_->soloOn()) {
        settings_->setSoloOn(false);
        return;
    }
    settings_->setCameraOn(true);
    settings_->setSoloOn(true);
}

void AppModel::nextCameraCorner() {
    using Corner = StageSettings::Corner;
    Corner next = Corner::bottomRight;
    switch (settings_->cameraCorner()) {
    case Corner::bottomRight:
        next = Corner::bottomLeft;
        break;
    case Corner::bottomLeft:
        next = Corner::topLeft;
        break;
    case Corner::topLeft:
        next = Corner::topRight;
        break;
    case Corner::topRight:
    case Corner::center:
    case Corner::custom:
        next = Corner::bottomRight;
        break;
    }
    settings_->setCameraCorner(next);
}

void AppModel::nextCameraShape() {
    using Shape = StageSettings::CameraShape;
    const auto shapes = allCases<Shape>(); // circle, rounded, wide, tall
    settings_->setCameraShape(shapes[(std::size_t(settings_->cameraShape()) + 1) % shapes.size()]);
}

// --- effects -----------------------------------------------------------------------------------------

void AppModel::toggleFreeze() {
    if (!current_) return;
    setFrozen(!frozen_);
    if (frozen_) count(Telemetry::Feature::freeze);
}

void AppModel::clearEffects() {
    settings_->setDrawOn(false);
    pointer_->clearDrawing();
    settings_->setZoomOn(false);
    settings_->setSpotlightOn(false);
    settings_->setHaloOn(false);
    settings_->setTextOn(false);
}

void AppModel::toggleFollow() {
    setFollowing(!following_);
    if (following_) {
        count(Telemetry::Feature::followMode);
        setErrorMessage(std::nullopt);
        follow_->startFollowTask();
        return;
    }
    unveil();
    spawn(takeOffStage(true), "take off stage");
}

} // namespace vx
