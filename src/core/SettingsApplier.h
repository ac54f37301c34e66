#pragma once
#include "core/StageHost.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "stage/StageView.h"
#include "telemetry/Telemetry.h"

#include <QCoro/QCoroTask>
#include <optional>

namespace vx {

class CaptureEngine;
class StageWindowController;

// Applying the settings: everything that shows them gets them, the stage view as one value that it
// compares with what it shows, the stage window, the capture engine and each part of the model
// that depends on them; quiet mode and live captions start or stop. Main thread only.
class SettingsApplier {
public:
    // What applying the settings needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual StageWindowController* stage() const = 0;
        // Live captions start, stop or restart as the settings now ask.
        virtual void updateCaptions() = 0;
        virtual QCoro::Task<> recaptureDisplay(CaptureDisplay display) = 0;
        // The parts of the model that follow the settings, in the order they are applied.
        virtual void applyDrawing() = 0;
        virtual void updateCoverText() = 0;
        virtual void applyMusicSettings() = 0;
        virtual void applyKeycaps() = 0;
        virtual void applyCamera() = 0;
        virtual void updateTimer() = 0;

    protected:
        ~Host() = default;
    };

    SettingsApplier(Host& host, const Platform& platform, StageSettings& settings, CaptureEngine& engine);

    // Pushes every setting to what shows it; does nothing before the stage view exists.
    void apply();
    // How many times the settings were pushed.
    int applied() const { return applied_; }

    // What the stage view shows of the settings.
    StageView::Settings viewSettings();
    std::optional<StageView::Presenter> presenterCard();
    static QSizeF stageAspectFor(StageSettings::StageShape shape);
    bool quietApplied() const { return quietApplied_; }

private:
    void applyQuiet();

    Host& host_;
    Platform platform_;
    StageSettings& settings_;
    CaptureEngine& engine_;
    int applied_ = 0;
    bool quietApplied_ = false;
};

} // namespace vx
