#include "core/IdleControl.h"

#include "base/Async.h"
#include "idle/HoldMusic.h"
#include "model/StageSettings.h"
#include "platform/Platform.h"
#include "stage/StageView.h"

namespace vx {

namespace {
constexpr double kPreviewSeconds = 30;
// Background videos are decoded no larger than the largest stage.
constexpr QSize kVideoSize{1920, 1080};
} // namespace

IdleControl::IdleControl(Host& host, StageSettings& settings, const Platform& platform, HoldMusic& music)
    : host_(host), settings_(settings), music_(music), clock_(platform.clock), countdown_(platform.clock),
      video_(platform, kVideoSize),
      media_(
          settings, platform, [this](FileChoice choice) { return host_.chooseFile(std::move(choice)); },
          [this] { return host_.mediaNamesInUse(); }),
      previewLimit_(platform.clock) {
    media_.onError = [this](const QString& line) { host_.setErrorMessage(line); };
    media_.onErrorMended = [this](const QString& line) { host_.withdrawErrorMessage(line); };
    video_.onPoster = [this] {
        if (view_) view_->setIdleVideoPoster(video_.poster());
    };
    video_.onFrame = [this] {
        if (view_) view_->setIdleVideoFrame(video_.frame());
    };
    countdown_.sourceOnStage = [this] { return host_.current().has_value(); };
    countdown_.takeEverythingOffStage = [this] { return host_.takeEverythingOffStage(); };
    countdown_.onEndChange = [this] { countdownEndChanged(); };
    countdown_.onStarted = [this] {
        if (settings_.musicWithCountdown()) host_.setMusicArmed(true);
    };
    countdown_.onZero = [this] { countdownEnded(); };
    countdown_.onTick = [this] {
        if (view_) view_->countdownTimerFired();
    };
    // Failures found after the music started: the same status line as one found at once.
    music_.onFailure = [this](const QString& description) {
        host_.setMusicArmed(false);
        host_.setMusicPreviewing(false);
        host_.setErrorMessage(QStringLiteral("Velantrix couldn't play the music: ") + description);
    };
}

// The stage view goes before the model, so the view is not touched here.
IdleControl::~IdleControl() {
    music_.onFailure = nullptr;
}

void IdleControl::attach(StageView* view) {
    if (view_) {
        view_->onIdleVideoChange = nullptr;
        view_->onIdleVideoPlaying = nullptr;
    }
    view_ = view;
    video_.setFile(std::nullopt);
    if (!view) return;
    view->onIdleVideoChange = [this](const std::optional<QUrl>& url) {
        video_.setFile(url ? std::optional<QString>(url->toLocalFile()) : std::nullopt);
    };
    view->onIdleVideoPlaying = [this](bool playing) { video_.setShowing(playing); };
    // A video the settings chose before the view was attached.
    if (const auto& url = view->settings().idleBackgroundVideo) {
        video_.setFile(url->toLocalFile());
        video_.setShowing(!view->hasPicture());
    }
    view->setCountdownEnd(countdown_.end());
}

void IdleControl::startCountdown(QDateTime end, bool clearFirst) {
    host_.count(Telemetry::Feature::countdown);
    if (clearFirst) {
        if (settings_.soloOn()) settings_.setSoloOn(false);
        if (settings_.cameraOn()) settings_.setCameraOn(false);
    }
    spawn(countdown_.start(std::move(end), clearFirst), "countdown start");
}

void IdleControl::addCountdownMinute() {
    if (const auto end = countdown_.oneMoreMinute()) startCountdown(*end, false);
}

void IdleControl::stopCountdown() {
    countdown_.stop();
    if (settings_.musicWithCountdown()) host_.setMusicArmed(false);
}

void IdleControl::countdownEndChanged() {
    host_.publishCountdownEnd(countdown_.end());
    if (view_) view_->setCountdownEnd(countdown_.end());
}

void IdleControl::countdownEnded() {
    // Without a matching scene the idle screen keeps "Starting now" until the presenter moves on.
    const QString scene = settings_.countdownSceneID();
    if (scene.isEmpty() || !host_.hasScene(scene)) return;
    countdown_.stop();
    host_.applySceneWithID(scene);
}

void IdleControl::toggleMusicPreview() {
    previewLimit_.stop();
    const bool now = !host_.musicPreviewing();
    host_.setMusicPreviewing(now);
    if (now) previewLimit_.start(kPreviewSeconds, false, [this] { endMusicPreview(); });
}

void IdleControl::endMusicPreview() {
    previewLimit_.stop();
    host_.setMusicPreviewing(false);
}

void IdleControl::applyMusicSettings() {
    music_.volume = settings_.musicVolume();
    music_.applyVolume();
    // Also when nothing plays: music armed while no track could play starts with a playable one.
    if (music_.url != settings_.musicURL()) updateMusic();
}

void IdleControl::toggleMusic() {
    if (host_.musicArmed()) {
        host_.setMusicArmed(false);
        return;
    }
    host_.count(Telemetry::Feature::holdMusic);
    host_.setMusicPreviewing(false);
    host_.setMusicArmed(true);
}

void IdleControl::currentChanged(bool wasOnStage) {
    if (!wasOnStage && host_.current() && host_.musicArmed()) host_.setMusicArmed(false);
    updateMusic();
}

void IdleControl::updateMusic() {
    const bool armed = host_.musicArmed();
    const bool shouldPlay = host_.musicPreviewing() || (armed && !host_.current());
    const auto url = settings_.musicURL();
    if (shouldPlay && url) {
        music_.volume = settings_.musicVolume();
        try {
            music_.play(*url, 2.5);
        } catch (const MusicError& e) {
            host_.setMusicArmed(false);
            host_.setMusicPreviewing(false);
            host_.setErrorMessage(QStringLiteral("Velantrix couldn't play the music: ") + e.description());
            return;
        }
        if (armed && !musicLimit_) {
            musicLimit_ = std::make_unique<Timer>(clock_);
            musicLimit_->start(3600, false, [this, alive = lifetime_.token()] {
                if (!alive) return;
                musicLimit_.reset();
                host_.setMusicArmed(false);
            });
        }
        return;
    }
    if (music_.isPlaying) {
        music_.isPlaying = false;
        HoldMusic* m = &music_;
        music_.ramp(0, 1.5, [m] { m->stopPlayback(); });
    }
    musicLimit_.reset();
}

} // namespace vx
