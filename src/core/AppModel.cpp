#include "core/AppModel.h"

#include "model/ShortcutStore.h"
#include "idle/HoldMusic.h"
#include "base/Clock.h"
#include "base/TraceLog.h"
#include "privacy/PrivacyList.h"
#include "privacy/PrivateBadge.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"

namespace vx {

AppModel::AppModel(Platform platform, QStringList arguments, std::shared_ptr<Defaults> appDefaults)
    : platform_(std::move(platform)), appDefaults_(std::move(appDefaults)),
      standardDefaults_(platform_.defaults->standard()) {
    hasScreenAccess_ = platform_.permissions->screenRecordingAllowed();
    keysAllowed_ = platform_.permissions->inputMonitoringAllowed();
    settings_ = std::make_unique<StageSettings>(appDefaults_, platform_.paths);
    shortcuts_ = std::make_unique<ShortcutStore>(standardDefaults_);
    guarded_ = std::make_unique<PrivacyList>(appDefaults_);
    previewLayer_ = Layer::make();
    engine_ = std::make_unique<CaptureEngine>(platform_.screenCapture);
    recorder_ = std::make_unique<StageRecorder>();
    privateBadge_ = std::make_unique<PrivateBadge>();
    music_ = std::make_unique<HoldMusic>(platform_);
    askedForScreenAccess_ = arguments.contains(QStringLiteral("--pretend-asked"));
    captionsBegan = platform_.clock->now();
    coverText_ = audienceLine();
}

AppModel::~AppModel() = default;

// --- published state ---------------------------------------------------------------------------

template <class T> void AppModel::assign(T& field, T value) {
    Q_EMIT willChange();
    field = std::move(value);
    Q_EMIT changed();
}
// The model's other files assign these too.
template void AppModel::assign(bool&, bool);
template void AppModel::assign(QList<CameraDevice>&, QList<CameraDevice>);

void AppModel::setSources(QList<StageSource> value) {
    assign(sources_, std::move(value));
}
void AppModel::setFrozen(bool value) {
    assign(frozen_, value);
}
void AppModel::setPins(const PinSlots& value) {
    assign(pins_, value);
}
void AppModel::setHotkeysRegistered(bool value) {
    assign(hotkeysRegistered_, value);
}
void AppModel::setRecordingSince(std::optional<QDateTime> value) {
    assign(recordingSince_, std::move(value));
}
void AppModel::setErrorFix(std::optional<ErrorFix> value) {
    assign(errorFix_, std::move(value));
}
void AppModel::setLastSetup(std::optional<LastSetup> value) {
    assign(lastSetup_, std::move(value));
}

void AppModel::setCurrent(std::optional<StageSource> value) {
    Q_EMIT willChange();
    const auto old = std::exchange(current_, std::move(value));
    currentDidChange(old);
    Q_EMIT changed();
}

void AppModel::setHasScreenAccess(bool value) {
    if (value == hasScreenAccess_) return;
    assign(hasScreenAccess_, value);
    updatePreview();
}

void AppModel::setErrorMessage(std::optional<QString> value) {
    Q_EMIT willChange();
    const auto old = std::exchange(errorMessage_, std::move(value));
    errorMessageDidChange(old);
    Q_EMIT changed();
}

void AppModel::setFollowing(bool value) {
    Q_EMIT willChange();
    const bool old = std::exchange(following_, value);
    followingDidChange(old);
    Q_EMIT changed();
}

void AppModel::setGuardPaused(bool value) {
    Q_EMIT willChange();
    const bool old = std::exchange(guardPaused_, value);
    guardPausedDidChange(old);
    Q_EMIT changed();
}

void AppModel::setMutedPrivacy(QSet<QString> value) {
    assign(mutedPrivacy_, std::move(value));
    updateTimer();
}

void AppModel::setMusicArmed(bool value) {
    if (value == musicArmed_) return;
    assign(musicArmed_, value);
    updateMusic();
}

void AppModel::setMusicPreviewing(bool value) {
    if (value == musicPreviewing_) return;
    assign(musicPreviewing_, value);
    updateMusic();
}

// --- reactions ---------------------------------------------------------------------------------

void AppModel::currentDidChange(const std::optional<StageSource>& old) {
    coverText_ = audienceLine();
    if (stage_) {
        stage_->coverText = coverText_;
        stage_->coverDetail->setText(coverText_);
        stage_->updateNote();
    }
    updateTimer();
    if (!old && current_ && musicArmed_) setMusicArmed(false);
    updateMusic();
    if (isRecording() && settings_->recordChapters()) {
        const bool stageChanged = bool(old) != bool(current_) || (old && current_ && old->id != current_->id);
        if (stageChanged) {
            if (suppressNextSourceChapter)
                suppressNextSourceChapter = false;
            else
                recorder_->markChapter(current_ ? current_->title : QStringLiteral("Idle screen"));
        }
    }
    if (isRecording() && settings_->recordSound())
        spawn(recorder_->changeSound(stageSoundApp()), "sound change");
}

QString AppModel::audienceLine() const {
    if (settings_->soloOn() && settings_->cameraOn()) return QStringLiteral("Your audience sees your camera");
    if (current_)
        return QStringLiteral("Your audience sees ") +
               (current_->title.isEmpty() ? current_->detail : current_->title);
    // Blanks only: line breaks inside or around the title stay.
    QString title = settings_->idleTitle();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0, end = title.size();
    while (start < end && blank(title[start]))
        ++start;
    while (end > start && blank(title[end - 1]))
        --end;
    title = title.mid(start, end - start);
    if (title.isEmpty()) return QStringLiteral("Nothing on stage, so your audience sees the idle screen");
    return QStringLiteral("Nothing on stage, so your audience sees \u201c") + title +
           QStringLiteral("\u201d");
}

double AppModel::timerInterval() const {
    const StageSettings& s = *settings_;
    const bool pointerEffects = s.drawOn() || s.haloOn() || s.spotlightOn() || s.zoomOn();
    const bool windowOnStage = current_ && current_->isWindow();
    if (pointerEffects || (s.glowOn() && windowOnStage)) return 1.0 / 60;
    if (s.glowOn()) return 1.0 / 30;
    if (!guarded_->isEmpty() && !guardPaused_) return 0.1;
    if (windowOnStage) return 0.1;
    return 0.5;
}

void AppModel::updateTimer() {
    const double interval = timerInterval();
    if (timer_ && timer_->isActive() && std::abs(timer_->interval() - interval) < 0.001) return;
    timer_ = std::make_unique<Timer>(platform_.clock);
    std::weak_ptr<bool> alive = alive_;
    // Each firing runs the tick as its own main-thread task, never inside the timer's callback.
    timer_->start(interval, true, [this, alive] {
        onMain([this, alive] {
            if (!alive.expired()) timerFired();
        });
    });
    const StageSettings& s = *settings_;
    const bool pointerEffects = s.drawOn() || s.haloOn() || s.spotlightOn() || s.zoomOn();
    if (!pointerEffects && stageView_ && stageView_->pointer) {
        stageView_->pointer.reset();
        stageView_->updateSpotlight(false);
        if (stageView_->zoomOn) stageView_->updateZoom(false, 0.25);
    }
}

void AppModel::updateMusic() {
    const bool shouldPlay = musicPreviewing_ || (musicArmed_ && !current_);
    const auto url = settings_->musicURL();
    if (shouldPlay && url) {
        music_->volume = settings_->musicVolume();
        try {
            music_->play(*url, 2.5);
        } catch (const MusicError& e) {
            setMusicArmed(false);
            setMusicPreviewing(false);
            setErrorMessage(QStringLiteral("Velantrix couldn't play the music: ") + e.description());
            return;
        }
        if (musicArmed_ && !musicLimit_) {
            musicLimit_ = std::make_unique<Timer>(platform_.clock);
            std::weak_ptr<bool> alive = alive_;
            musicLimit_->start(3600, false, [this, alive] {
                if (alive.expired()) return;
                musicLimit_.reset();
                setMusicArmed(false);
            });
        }
        return;
    }
    if (music_->isPlaying) {
        music_->isPlaying = false;
        HoldMusic* m = music_.get();
        music_->ramp(0, 1.5, [m] { m->stopPlayback(); });
    }
    musicLimit_.reset();
}

SoundChoice AppModel::stageSoundApp() const {
    if (!settings_->soundStageOnly()) return SoundChoice::all();
    if (!current_) return SoundChoice::none();
    if (const auto* w = current_->window())
        return w->owningApplication ? SoundChoice::of(*w->owningApplication) : SoundChoice::none();
    return SoundChoice::all();
}

void AppModel::errorMessageDidChange(const std::optional<QString>& old) {
    if (old != errorMessage_ && errorFix_) setErrorFix(std::nullopt);
}

void AppModel::followingDidChange(bool old) {
    if (!(old && !following_ && !current_)) return;
    unveil();
    if (errorMessage_ && errorMessage_->endsWith(QStringLiteral("Switch to another window to share it.")))
        setErrorMessage(std::nullopt);
}

void AppModel::guardPausedDidChange(bool old) {
    if (old && !guardPaused_) setMutedPrivacy({});
    updateTimer();
    checkSites();
    spawn(reloadSources(), "source reload");
}

void AppModel::unveil() {
    if (badgedWindow) {
        badgedWindow.reset();
        ++privateBadge_->number;
        if (privateBadge_->visible) privateBadge_->orderOut();
    }
    veilWindow.reset();
    veiledAt = platform_.clock->now();
    if (veiled) {
        veiled = false;
        setVeil();
    }
}

QList<StageSource> AppModel::displaySources() const {
    QList<StageSource> out;
    for (const auto& s : sources_)
        if (s.isDisplay() || (s.isSample() && std::get<StageSource::Sample>(s.kind).isDisplay)) out << s;
    return out;
}

QList<StageSource> AppModel::windowSources() const {
    QList<StageSource> out;
    for (const auto& s : sources_)
        if (s.isWindow() || (s.isSample() && !std::get<StageSource::Sample>(s.kind).isDisplay)) out << s;
    return out;
}

void AppModel::savePins() {
    appDefaults_->set(QStringLiteral("pins"), encodePins(pins_));
}

void AppModel::stopCountdown() {
    if (countdownEnd_) assign(countdownEnd_, std::optional<QDateTime>());
}

} // namespace vx
