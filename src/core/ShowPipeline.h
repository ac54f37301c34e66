#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "platform/ContentFilter.h"
#include "platform/Platform.h"
#include "telemetry/Telemetry.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace vx {

class CaptureEngine;
class CaptureStart;
class StageView;

// Putting a source on stage and taking it off: the capture start or retarget, the hold and
// release of the picture around it, refusing a guarded window, and what the stream still shows
// when requests overtake each other. The one owner of the live capture: every start, retarget
// and stop of the engine goes through it. Main thread only.
class ShowPipeline {
public:
    // What the show pipeline needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual void setCurrent(std::optional<StageSource> source) = 0;
        virtual void setFrozen(bool frozen) = 0;
        virtual bool following() const = 0;
        virtual void setFollowing(bool following) = 0;
        virtual void stopCountdown() = 0;
        virtual void setLastSetup(std::optional<LastSetup> setup) = 0;
        virtual void saveLastSetup() = 0;
        // The privacy guard's part.
        virtual bool isGuardedApp(const std::optional<QString>& appId) const = 0;
        virtual ContentFilter displayFilter(const CaptureDisplay& display) const = 0;
        // Veils the stage and badges the window; `detail` names its application.
        virtual void refusePrivateWindow(const CaptureWindow& window, const QString& detail) = 0;
        virtual bool privateTabShowing() const = 0;
        virtual void unveil() = 0;
        virtual void checkSites() = 0;
        virtual void endGuardHold() = 0;
        // How many guard holds were placed so far, and the end of one that a display's filter,
        // made when that many were, answers.
        virtual std::uint64_t guardHoldsPlaced() const = 0;
        virtual void endGuardHoldAnswered(std::uint64_t placedAtFilter) = 0;
        // The shared window's tracking, the pointer effects and the drawings.
        virtual void sourceChanged(double scale) = 0;
        virtual void resetCompanions() = 0;
        virtual void clearTracking() = 0;
        virtual void clearDrawing() = 0;
        // The window on stage is gone: it comes off stage with the transition, once, whether the
        // capture or the main timer noticed first.
        virtual void windowOnStageClosed() = 0;

    protected:
        ~Host() = default;
    };

    ShowPipeline(Host& host, const Platform& platform, const StageSettings& settings, CaptureEngine& engine);

    // Puts a source on stage; `keepFollowing` for the shows follow focus makes itself.
    QCoro::Task<> show(StageSource source, std::optional<StageSettings::Transition> transition,
                       bool keepFollowing);
    QCoro::Task<> takeOffStage(bool animated);
    // Captures the display on stage again with the display filter as it is now; a filter that
    // cannot be applied takes the display off stage.
    QCoro::Task<> recaptureDisplay(CaptureDisplay display);
    // Points the running capture at other content (the guard's filter, the shared window's
    // companions); throws CaptureError. A show or take-off in between overtakes it as usual.
    QCoro::Task<> retarget(ContentFilter filter, QSizeF size, std::optional<QRectF> crop);
    // Nothing on stage any more: the model's state, the view and the tracking say so.
    void clearStage();
    // The capture engine's reports.
    void captureStopped(const CaptureError& error);
    void firstFrame();

private:
    // Every start goes through here: the view keeps its held picture until a frame of this start's
    // content has been shown, unless a newer start or a stop comes first and answers instead.
    QCoro::Task<> startCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop);
    QCoro::Task<> releaseHoldWhenShown(CaptureStart start);
    // The steps of a show once its capture runs; `holdsAtFilter` is the guard's count of holds when
    // its filter was made.
    void showSucceeded(const StageSource& source, double scale, QSizeF pixels, std::uint64_t holdsAtFilter);

    Host& host_;
    Platform platform_;
    const StageSettings& settings_;
    CaptureEngine& engine_;
    // Newest show or take-off; an older one that completes later changes nothing.
    quint64 stageRequest_ = 0;
    // An overtaken show whose capture started anyway: the stream shows it until a newer show
    // succeeds or a take-off stops it, so a newer show that fails puts it on stage after all.
    struct OvertakenShow {
        StageSource source;
        double scale = 1;
        QSizeF pixels;
        std::uint64_t holdsAtFilter = 0;
    };
    std::optional<OvertakenShow> overtakenShow_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
