#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "idle/Countdown.h"
#include "idle/IdleMedia.h"
#include "idle/IdleVideo.h"
#include "model/StageSource.h"
#include "telemetry/Telemetry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>

namespace vx {

class HoldMusic;
class StageSettings;
class StageView;
struct Platform;

// The idle screen as the stage model drives it: the countdown and the hold music it arms, the
// music's preview and failures, and the background video behind the stage view. Main thread only.
class IdleControl {
public:
    // What the idle screen needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual QCoro::Task<> takeEverythingOffStage() = 0;
        // The published end of the countdown.
        virtual void publishCountdownEnd(std::optional<QDateTime> end) = 0;
        virtual bool musicArmed() const = 0;
        virtual void setMusicArmed(bool value) = 0;
        virtual bool musicPreviewing() const = 0;
        virtual void setMusicPreviewing(bool value) = 0;
        // The saved scene whose id has this text form.
        virtual bool hasScene(const QString& id) const = 0;
        virtual void applySceneWithID(const QString& id) = 0;
        // The open panel for an imported media file; none when cancelled.
        virtual QCoro::Task<std::optional<QString>> chooseFile(FileChoice choice) = 0;
        // The imported media names that profiles other than the active one still use.
        virtual QSet<QString> mediaNamesInUse() const = 0;

    protected:
        ~Host() = default;
    };

    IdleControl(Host& host, StageSettings& settings, const Platform& platform, HoldMusic& music);
    ~IdleControl();
    IdleControl(const IdleControl&) = delete;
    IdleControl& operator=(const IdleControl&) = delete;

    // Hands the countdown and the background video to the stage view once it exists; none
    // detaches the view before it goes.
    void attach(StageView* view);

    // Counts down to `end`, replacing any countdown. With `clearFirst` the camera and solo go off
    // at once and a source on stage is taken off before the countdown shows.
    void startCountdown(QDateTime end, bool clearFirst);
    // One minute after the later of now and the end; nothing without a countdown.
    void addCountdownMinute();
    // Ends the countdown, counting or finished, and disarms the music it armed.
    void stopCountdown();
    // "Listen" and "Stop listening": the track plays for at most 30 seconds whatever is on stage.
    void toggleMusicPreview();
    void endMusicPreview();
    // The presenter's music key: arms the hold music, or disarms it.
    void toggleMusic();
    // Plays the music while it is previewed, or armed with nothing on stage; else fades it out.
    // Armed music disarms itself after an hour.
    void updateMusic();
    // A source came on stage or went off; a source put on an empty stage disarms the music.
    void currentChanged(bool wasOnStage);
    // The music settings changed: a new volume applies at once, a new track moves the music there
    // or starts music that is wanted; a new volume alone never restarts it.
    void applyMusicSettings();

    const Countdown& countdown() const { return countdown_; }
    const IdleVideo& video() const { return video_; }
    // Importing, choosing and clearing the idle screen's pictures, videos and music.
    IdleMedia& media() { return media_; }
    bool previewLimited() const { return previewLimit_.isActive(); }

private:
    void countdownEnded();
    void countdownEndChanged();

    Host& host_;
    StageSettings& settings_;
    HoldMusic& music_;
    std::shared_ptr<Clock> clock_;
    Countdown countdown_;
    IdleVideo video_;
    IdleMedia media_;
    Timer previewLimit_;
    std::unique_ptr<Timer> musicLimit_;
    StageView* view_ = nullptr;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
