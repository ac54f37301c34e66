#pragma once
#include "core/StageHost.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "telemetry/Telemetry.h"
#include "scenes/DemoProfile.h"
#include "scenes/LastSetupRestore.h"
#include "scenes/StageScene.h"

#include <QCoro/QCoroTask>
#include <memory>
#include <optional>

namespace vx {

class Defaults;
class PrivacyList;
class ProfileStore;
class SceneStore;
class StageView;

// Scenes, demo profiles and the last setup in the stage model: switching to a scene and saving
// one, keeping the active profile in step with every change of the set-up, switching, adding and
// deleting profiles, and putting back what was on stage last time. Main thread only.
class SceneControl : private LastSetupHost {
public:
    // What scenes and profiles need of the model.
    class Host : public virtual StageHost {
    public:
        virtual std::optional<StageSource> resolvePin(const PinnedSource& pin) const = 0;
        // The application on the privacy list, running now, whose window the pin stands for.
        virtual std::optional<QString> guardedApp(const PinnedSource& pin) const = 0;
        virtual QCoro::Task<> show(StageSource source, std::optional<StageSettings::Transition> transition,
                                   bool keepFollowing) = 0;
        virtual QCoro::Task<> reloadSources() = 0;
        virtual void startSourceReload() = 0;
        // Marks a chapter titled so while a recording with chapters runs; false when none runs.
        virtual bool markSceneChapter(const QString& title) = 0;
        // Whether the next change of source marks no chapter of its own.
        virtual void setSkipNextSourceChapter(bool skip) = 0;
        virtual void sceneApplied(const StageScene& scene) = 0;
        virtual const PinSlots& pins() const = 0;
        virtual void setPins(const PinSlots& pins) = 0;
        // Stores the slots (and lets the active profile follow, unless a profile is applied).
        virtual void savePins() = 0;
        virtual const std::optional<LastSetup>& lastSetup() const = 0;
        virtual void setLastSetup(std::optional<LastSetup> setup) = 0;
        virtual void applySettings() = 0;
        virtual void updateTimer() = 0;

    protected:
        ~Host() = default;
    };

    // `isSample`: the render modes' model, whose set-up never reaches a profile.
    SceneControl(Host& host, const Platform& platform, StageSettings& settings, SceneStore& scenes,
                 PrivacyList& privacy, std::shared_ptr<Defaults> appDefaults, bool isSample);
    ~SceneControl() override;

    // --- scenes
    void applyScene(const StageScene& scene);
    // Appends the stage as it is now, unless four scenes exist; an empty name gives "Scene N".
    void saveScene(const QString& name);
    // The scene's look and source from the stage now; its id, name, transition and notes stay.
    void updateScene(const StageScene& scene);
    void setSceneTransition(StageSettings::Transition transition, const StageScene& scene);
    // The scene that answers to number `index` + 1 (0 to 3), when there is one.
    void applySceneSlot(int index);

    // --- demo profiles
    // The store, made on first use (a first run captures the live set-up as "Default").
    ProfileStore& profiles();
    bool hasProfiles() const { return profiles_ != nullptr; }
    DemoProfile snapshotProfile();
    void applyProfile(const DemoProfile& profile);
    void addProfile(const QString& name, bool duplicate);
    void deleteProfile(const QUuid& id);
    void switchProfile(const QUuid& id);
    // The profile that answers to number `index` + 1 (0 to 3), when there is one.
    void switchProfileSlot(int index);
    // The active profile takes the live set-up (after a change of the settings, scenes, pins or
    // privacy list), except while a profile is applied and in the sample model.
    void followSetup();
    bool switchingProfile() const { return switching_; }

    // --- the last setup
    QCoro::Task<> restoreLastSetup();

private:
    // LastSetupHost
    std::optional<LastSetup> takeLastSetup() override;
    void switchCameraOn() override;
    QCoro::Task<> reloadSources() override { return host_.reloadSources(); }
    std::optional<StageSource> resolvePin(const PinnedSource& pin) const override {
        return host_.resolvePin(pin);
    }
    std::optional<QString> guardedApp(const PinnedSource& pin) const override {
        return host_.guardedApp(pin);
    }
    QCoro::Task<> show(StageSource source) override;
    void setErrorMessage(const QString& text) override { host_.setErrorMessage(text); }

    QCoro::Task<> switchSource(StageSource target, StageSettings::Transition transition, bool skipped);
    std::optional<PinnedSource> currentPin() const;

    Host& host_;
    Platform platform_;
    StageSettings& settings_;
    SceneStore& scenes_;
    PrivacyList& privacy_;
    std::shared_ptr<Defaults> appDefaults_;
    bool isSample_;
    std::unique_ptr<ProfileStore> profiles_;
    bool switching_ = false;
    // Counts the scene switches that skip a source chapter, so a late show clears only its own.
    quint64 chapterSkips_ = 0;
    Lifetime lifetime_;
};

} // namespace vx
