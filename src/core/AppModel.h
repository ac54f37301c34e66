#pragma once
#include "base/Lifetime.h"
#include "base/Async.h"
#include "core/CameraControl.h"
#include "core/CaptionControl.h"
#include "core/FollowFocus.h"
#include "core/Hotkeys.h"
#include "core/IdleControl.h"
#include "core/MainTimer.h"
#include "core/MeetingControl.h"
#include "core/PointerEffects.h"
#include "core/PreviewControl.h"
#include "core/PrivacyGuard.h"
#include "core/RecordingControl.h"
#include "core/SceneControl.h"
#include "core/Services.h"
#include "core/SettingsApplier.h"
#include "core/SourceList.h"
#include "core/ShowPipeline.h"
#include "model/StageAction.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "recording/StageRecorder.h"
#include "stage/KeyWatcher.h"
#include "stage/StagePreview.h"
#include "stage/layers/Layer.h"
#include "telemetry/Telemetry.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <map>
#include <memory>
#include <optional>

class QWidget;

namespace vx {

class CaptureEngine;
class HoldMusic;
class ProfileStore;
class SceneStore;
class PrivacyList;
class ShortcutStore;
class StageView;
class StageWindowController;
class Timer;

// The one model of the program: what is on stage and everything that decides it, and the one object
// the views, menus and shortcuts talk to. It keeps the published state and hands the work to
// controllers it owns (the show pipeline, follow focus, the pointer effects, the privacy guard,
// applying the settings, the main timer, the camera); each sees only its own narrow interface of
// the model, which the model implements. Every published property announces a real change by name:
// `willChange` before it is stored, `changed` after. Main thread only.
class AppModel : public QObject,
                 private ShowPipeline::Host,
                 private FollowFocus::Host,
                 private PointerEffects::Host,
                 private PrivacyGuard::Host,
                 private SettingsApplier::Host,
                 private MainTimer::Host,
                 private CameraControl::Host,
                 private RecordingControl::Host,
                 private CaptionControl::Host,
                 private SceneControl::Host,
                 private MeetingControl::Host,
                 private IdleControl::Host,
                 private PreviewControl::Host,
                 private Hotkeys::Host,
                 private SourceList::Host {
    Q_OBJECT
public:
    // The published properties, each announced when it really changed. `guarded` announces a
    // change of the privacy list, which the views read through the model.
    enum class Property {
        sources,
        current,
        frozen,
        pins,
        cameras,
        hasScreenAccess,
        hotkeysRegistered,
        errorMessage,
        errorFix,
        recordingSince,
        recordingBusy,
        following,
        captionsRunning,
        lastSetup,
        keysAllowed,
        stageOutOfSight,
        guardPaused,
        mutedPrivacy,
        countdownEnd,
        musicArmed,
        musicPreviewing,
        coverText,
        guarded,
        // The demo profiles changed (their store announces which).
        profiles,
    };
    Q_ENUM(Property)

    // The status line's fix: a button label and what it opens.
    struct ErrorFix {
        QString label;
        QString target;
        bool operator==(const ErrorFix&) const = default;
    };
    // A live model, or the sample model of the render modes, which is never started, never reads
    // the system's source list and keeps nothing in a profile.
    enum class Kind { live, sample };

    // `appDefaults`: the standard suite, or the render modes' scratch suite.
    AppModel(Platform platform, Services services, QStringList arguments,
             std::shared_ptr<Defaults> appDefaults, Kind kind = Kind::live);
    ~AppModel() override;

    // --- published state -----------------------------------------------------------------------
    const QList<StageSource>& sources() const override { return sources_; }
    void setSources(QList<StageSource> value) override;
    const std::optional<StageSource>& current() const override { return current_; }
    void setCurrent(std::optional<StageSource> value) override;
    bool frozen() const { return frozen_; }
    void setFrozen(bool value) override;
    const PinSlots& pins() const override { return pins_; }
    void setPins(const PinSlots& value) override;
    const QList<CameraController::Device>& cameras() const { return cameras_; }
    // Lists the cameras present now (the settings window asks each time it shows them).
    void refreshCameras() { setCameras(camera_->availableCameras()); }
    bool hasScreenAccess() const override { return hasScreenAccess_; }
    void setHasScreenAccess(bool value) override;
    bool hotkeysRegistered() const { return hotkeysRegistered_; }
    void setHotkeysRegistered(bool value) override;
    const std::optional<QString>& errorMessage() const override { return errorMessage_; }
    void setErrorMessage(std::optional<QString> value) override;
    void withdrawErrorMessage(const QString& message) override;
    const std::optional<ErrorFix>& errorFix() const { return errorFix_; }
    void setErrorFix(std::optional<ErrorFix> value);
    const std::optional<QDateTime>& recordingSince() const override { return recordingSince_; }
    void setRecordingSince(std::optional<QDateTime> value) override;
    bool recordingBusy() const override { return recordingBusy_; }
    bool following() const override { return following_; }
    void setFollowing(bool value) override;
    bool captionsRunning() const override { return captionsRunning_; }
    const std::optional<LastSetup>& lastSetup() const override { return lastSetup_; }
    void setLastSetup(std::optional<LastSetup> value) override;
    bool keysAllowed() const { return keysAllowed_; }
    bool stageOutOfSight() const { return stageOutOfSight_; }
    bool guardPaused() const override { return guardPaused_; }
    void setGuardPaused(bool value);
    const QSet<QString>& mutedPrivacy() const override { return mutedPrivacy_; }
    void setMutedPrivacy(QSet<QString> value);
    const std::optional<QDateTime>& countdownEnd() const { return countdownEnd_; }
    bool musicArmed() const override { return musicArmed_; }
    void setMusicArmed(bool value) override;
    bool musicPreviewing() const override { return musicPreviewing_; }
    void setMusicPreviewing(bool value) override;
    // The line on the stage window's cover: what the audience sees.
    const QString& coverText() const { return coverText_; }

Q_SIGNALS:
    void willChange(vx::AppModel::Property property);
    void changed(vx::AppModel::Property property);
    // An application has started on the desktop.
    void applicationLaunched();

public:
    // --- owned objects -------------------------------------------------------------------------
    StageSettings& settings() const { return *settings_; }
    ShortcutStore& shortcuts() const { return *shortcuts_; }
    PrivacyList& guarded() const { return *guarded_; }
    CaptureEngine& engine() const { return *engine_; }
    StageRecorder& recorder() const { return *recorder_; }
    HoldMusic& music() const { return *music_; }
    PrivateBadge& privateBadge() const { return guard_->badge(); }
    KeyWatcher& keys() const { return *keys_; }
    CameraController& camera() const { return *camera_; }
    GlowOverlay& glow() const { return timer_->glow(); }
    InkOverlay& inkOverlay() const { return pointer_->inkOverlay(); }
    SpotlightOverlay& spotlightOverlay() const { return pointer_->spotlightOverlay(); }
    const Layer::Ptr& previewLayer() const { return previewControl_->layer(); }
    const Platform& platform() const { return platform_; }
    const Services& services() const { return services_; }
    std::shared_ptr<Defaults> appDefaults() const { return appDefaults_; }

    // What the views need of the services; views reach them only through these.
    // Gives a window the program's theme, which its controls find through it.
    void attachTheme(QWidget* window) const;
    Telemetry& usageData() const { return *services_.telemetry; }
    const std::shared_ptr<Clock>& clock() const { return platform_.clock; }
    const KeyNames* keyNames() const { return platform_.keyNames.get(); }
    const std::shared_ptr<Defaults>& standardDefaults() const { return standardDefaults_; }

    // The controllers, for reading their state.
    const ShowPipeline& showPipeline() const { return *show_; }
    const FollowFocus& followFocus() const { return *follow_; }
    const PointerEffects& pointerEffects() const { return *pointer_; }
    const PrivacyGuard& privacyGuard() const { return *guard_; }
    const SettingsApplier& settingsApplier() const { return *applier_; }
    const MainTimer& mainTimer() const { return *timer_; }
    CameraControl& cameraControl() const { return *cameraControl_; }
    RecordingControl& recording() const { return *recording_; }
    const IdleControl& idleControl() const { return *idle_; }
    PreviewControl& previewControl() const { return *previewControl_; }
    // The idle screen's media: the settings window's picture, video and music choices.
    IdleMedia& idleMedia() const { return idle_->media(); }

    // The stage window with its view, cover and note; made by start(), absent before and in the
    // sample model.
    StageWindowController* stage() const override { return stage_.get(); }
    // The stage view, once the stage window exists. Tests may attach a view of their own.
    StageView* stageView() const override { return stageView_; }
    void attachStageView(StageView* view);

    // --- start-up wiring -------------------------------------------------------------------------
    // Wires the model once: callbacks, the stage window, observers, subscriptions, hot keys,
    // the settings and the first source list. Does nothing for the sample model.
    void start();
    bool started() const { return started_; }
    bool isSample() const { return kind_ == Kind::sample; }
    void loadPins();
    void privacyListChanged();
    // What the desktop says of new windows and launches, for the privacy guard.
    void windowCreated(std::uint32_t window, const RunningApplication& owner) {
        guard_->windowCreated(window, owner);
    }
    void appWillLaunch(const RunningApplication& app) { guard_->applicationWillLaunch(app); }
    void appDidLaunch(const RunningApplication& app) { guard_->applicationDidLaunch(app); }
    // Another application came to the front.
    void appActivated(const RunningApplication& application);
    // Handlers of the settings subscription and of the stage window's resize.
    void settingsChanged();
    void stageWindowResized();

    bool askedForScreenAccess() const { return askedForScreenAccess_; }
    bool isRecording() const override { return recordingSince_.has_value(); }

    // --- reactions and helpers -----------------------------------------------------------------
    QString audienceLine() const;
    void updateTimer() override;
    SoundChoice stageSoundApp() const override;
    void unveil() override;
    QList<StageSource> displaySources() const;
    QList<StageSource> windowSources() const;
    std::optional<StageSource> resolvePin(const PinnedSource& pin) const override {
        return vx::resolvePin(pin, sources_);
    }
    std::optional<QString> guardedApp(const PinnedSource& pin) const override {
        return guard_->hiddenAppOf(pin);
    }
    // Stores the slots; the active demo profile follows.
    void savePins() override;
    // The next change of source marks no chapter (a scene applying its own).
    void skipNextSourceChapter() { recording_->skipNextSourceChapter(); }

    // --- live preview and stage out of sight ------------------------------------------------------
    // Each preview view reports when it is shown or hidden; the preview streams while one shows.
    void previewViewShown(bool shown) { previewControl_->viewShown(shown); }
    // Updates stageOutOfSight from the stage window; `closing`: the window is about to close.
    // Coming back into sight restarts the preview.
    void checkStageOutOfSight(bool closing);

    // --- sources and access ----------------------------------------------------------------------
    QCoro::Task<> reloadSources() override { return sourceList_->reload(); }
    void requestScreenAccess();
    // The desktop's settings for an access the program lacks (`pane` as an error fix names it).
    void openAccessSettings(const QString& pane);
    // Asks to listen to the keyboard for the keycaps, then shows them if allowed.
    void requestKeyAccess();
    // The applications running now, for the privacy list's choices.
    std::vector<RunningApplication> runningApplications() const;
    // The titles of the browser windows on screen, for matching private tabs.
    QStringList openBrowserTitles() const;
    void recheckScreenAccess();
    std::optional<std::uint32_t> frontWindowID(qint64 pid, double minWidth, double minHeight) const;
    std::optional<QString> windowTitle(std::uint32_t number) const;
    static bool isCornerWidget(const QRectF& window, const QRectF& other);

    // --- putting sources on stage --------------------------------------------------------------
    QCoro::Task<> show(StageSource source, std::optional<StageSettings::Transition> transition = std::nullopt,
                       bool keepFollowing = false) override;
    QCoro::Task<> takeOffStage(bool animated) override;
    QCoro::Task<> takeEverythingOffStage() override;
    void clearStage();

    // --- privacy guard, as far as the stage model needs it -------------------------------------
    bool isGuardedApp(const std::optional<QString>& appId) const override;
    bool isMuted(const QString& key) const { return guard_->isMuted(key); }
    QSet<QString> unmutedGuardedIDs(const QSet<QString>& ids) const { return guard_->unmutedGuardedIDs(ids); }
    ContentFilter displayFilter(const CaptureDisplay& display) const override;
    QCoro::Task<> applyGuard(bool hiddenChanged) override { return guard_->applyGuard(hiddenChanged); }
    void reportPrivateApp(const QString& name) { guard_->reportPrivateApp(name); }
    void showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                          const QString& name, bool onList) override;
    void checkSites() override { guard_->checkSites(); }
    // Holds the picture for the privacy guard (the guard's checks call this).
    void holdForGuard() { guard_->hold(); }
    // Lets a privacy entry ("app:" or "site:" and its id) on stage for now, or guards it again;
    // from a pause the guard comes back on for every other entry.
    void setMuted(const QString& key, bool muted);
    // Every way of adding a private site goes through here; invalid and listed names add nothing.
    void addPrivateSite(const GuardedSite& site) { guard_->addPrivateSite(site); }
    // The private-tab check's answer (the check comes with the privacy guard's own feature).
    void privateTabShown(bool shown) { guard_->setSiteHidden(shown); }

    // --- idle screen ---------------------------------------------------------------------------
    void stopCountdown() override;
    // Counts down to `end` on the idle screen; `clearFirst` clears the stage, camera and solo first.
    void startCountdown(QDateTime end, bool clearFirst) { idle_->startCountdown(std::move(end), clearFirst); }
    void addCountdownMinute() { idle_->addCountdownMinute(); }
    // "Listen" and "Stop listening" of the hold music.
    void toggleMusicPreview() { idle_->toggleMusicPreview(); }
    void endMusicPreview() { idle_->endMusicPreview(); }

    // --- callbacks from the media objects and the stage window ------------------------------------
    // start() connects them; all run on the main thread and hold the model weakly.
    void captureStopped(const CaptureError& error) { show_->captureStopped(error); }
    void firstFrame() { show_->firstFrame(); }
    // The key watcher's reports, shown as keycaps.
    void showPressedKeys(int keyCode, int modifiers) { pointer_->showPressedKeys(keyCode, modifiers); }
    void keysRefused() { pointer_->keysRefused(); }
    void loadLastSetup();
    void cameraMoved(double x, double y) { cameraControl_->moved(x, y); }
    void cameraAspectChanged(double aspect) { cameraControl_->aspectChanged(aspect); }
    void followFace(double x, double y) { cameraControl_->followFace(x, y); }
    void stageCloseRequested();
    void updateOverlays() override { pointer_->updateOverlays(); }

    // --- applying the settings -------------------------------------------------------------------
    // Pushes every setting to what shows it; does nothing before the stage view exists.
    void applySettings() override { applier_->apply(); }
    std::optional<StageView::Presenter> updatePresenterCard() const { return applier_->presenterCard(); }
    void saveLastSetup() override;
    // The stage view's drawing canvas, made on first use; needs the stage view.
    InkCanvas& stageInk() const { return pointer_->stageInk(); }
    // Reads keyboard access into keysAllowed and starts or stops the key watcher to match keysOn.
    void updateKeycaps() { pointer_->applyKeycaps(); }

    // --- the main timer, the shared window and the pointer ---------------------------------------------
    void timerFired() { timer_->fire(); }
    void checkFollow() override { follow_->checkFollow(); }
    void trackPointer() override { pointer_->trackPointer(); }
    std::optional<std::uint32_t> currentWindowID() const;
    // The companion windows found over the shared window (the companion check reports these).
    void setCompanions(std::vector<std::uint32_t> windows) { timer_->setCompanions(std::move(windows)); }

    // --- stage actions, hot keys and pointer monitors --------------------------------------------
    // Every action runs the same operation whether a hot key, a menu or the control panel asked.
    // Returns at once; the asynchronous actions run as main-thread tasks.
    void perform(StageAction action) override;
    // Grabs one hot key per bound action afresh; a refused combination clears
    // `hotkeysRegistered` and is named on the status line.
    void registerHotkeys() { hotkeys_->registerAll(); }
    QCoro::Task<> shareFocusedWindow();
    QCoro::Task<> shareScreenUnderPointer();
    // `step` +1 or -1; both ends wrap around.
    void cycleSource(int step);
    void toggleSolo();
    void nextCameraCorner();
    void nextCameraShape();
    void toggleFreeze();
    void clearEffects();
    void toggleRecording() { recording_->toggle(); }
    QCoro::Task<> startStageRecording() { return recording_->start(); }
    QCoro::Task<> stopStageRecording(std::optional<QString> message = std::nullopt) {
        return recording_->stop(std::move(message));
    }
    void toggleFollow();
    void toggleMusic() { idle_->toggleMusic(); }
    // `slot` 0 to 8.
    QCoro::Task<> showPinnedSlot(int slot);
    void applySceneSlot(int index) { sceneControl_->applySceneSlot(index); }
    void switchProfile(const QUuid& id) { sceneControl_->switchProfile(id); }
    void bringStageForward() override { follow_->bringStageForward(); }
    // The pointer monitors, once for the life of the process.
    void installEventMonitors() { pointer_->installEventMonitors(); }
    void mouseClicked() { pointer_->mouseClicked(); }
    void mouseMoved() { pointer_->mouseMoved(); }
    // The status line for an action whose feature this version does not have yet.
    void reportUnavailable(const QString& feature);

    // --- live captions ---------------------------------------------------------------------------
    LiveCaptioner& captioner() const { return *captioner_; }
    CaptionControl& captionControl() const { return *captionControl_; }
    // The caption languages installed on this computer, as (identifier, name).
    std::vector<std::pair<QString, QString>> captionLanguages() { return captioner_->onDeviceLanguages(); }
    void setCaptionLanguage(const QString& language) { captionControl_->setLanguage(language); }
    void saveTranscript() { captionControl_->saveTranscript(); }
    // The save panel for these lines, dated; ends once the presenter has answered it.
    QCoro::Task<> keepTranscript(std::vector<CaptionLine> lines, QDateTime date);
    // Before the program quits: ends live captions and a running recording, then waits until the
    // presenter has answered the recording's save panel and the transcript's.
    QCoro::Task<> finishBeforeQuit();
    // When the program must end without waiting for the presenter (asked again to quit while a
    // quit waits on a panel): writes every transcript whose panel has not been answered yet in the
    // folder its panel offered, under the name it proposed, never over a file.
    void keepUnansweredTranscripts();

    // --- scenes, demo profiles and the last setup ----------------------------------------------------
    SceneStore& scenes() const { return *sceneStore_; }
    ProfileStore& profiles() const { return sceneControl_->profiles(); }
    SceneControl& sceneControl() const { return *sceneControl_; }
    void applyScene(const StageScene& scene) { sceneControl_->applyScene(scene); }
    void saveScene(const QString& name) { sceneControl_->saveScene(name); }
    void updateScene(const StageScene& scene) { sceneControl_->updateScene(scene); }
    void setSceneTransition(StageSettings::Transition transition, const StageScene& scene) {
        sceneControl_->setSceneTransition(transition, scene);
    }
    DemoProfile snapshotProfile() const { return sceneControl_->snapshotProfile(); }
    void applyProfile(const DemoProfile& profile) { sceneControl_->applyProfile(profile); }
    void addProfile(const QString& name, bool duplicate) { sceneControl_->addProfile(name, duplicate); }
    void deleteProfile(const QUuid& id) { sceneControl_->deleteProfile(id); }
    bool switchingProfile() const { return sceneControl_->switchingProfile(); }
    QCoro::Task<> restoreLastSetup() { return sceneControl_->restoreLastSetup(); }

    // --- meeting aids --------------------------------------------------------------------------------
    MeetingControl& meetingControl() const { return *meetingControl_; }
    bool meetingPromptAllowed() const { return meetingControl_->promptAllowed(); }
    void saveSceneNotes(const QUuid& sceneID, const QString& text) {
        meetingControl_->saveSceneNotes(sceneID, text);
    }

private:
    // Stores a published value and announces it, only when it really changed; true then.
    template <class T> bool assign(Property property, T& field, T value);
    void currentDidChange(const std::optional<StageSource>& old);
    void errorMessageDidChange(const std::optional<QString>& old);
    void followingDidChange(bool old);
    void guardPausedDidChange(bool old);

    // --- the controllers' view of the model
    void offerFix(const QString& label, const QString& target) override;
    void updateCaptions() override { captionControl_->update(); }
    bool markSceneChapter(const QString& title) override;
    void setSkipNextSourceChapter(bool skip) override { recording_->skipNextSourceChapter(skip); }
    void sceneApplied(const StageScene& scene) override { meetingControl_->sceneApplied(scene); }
    // start() connects the captioner, the meeting aids and the scene and profile stores.
    void connectCaptions();
    void connectSetups();
    void setKeysAllowed(bool allowed) override;
    void setCameras(QList<CameraController::Device> devices) override;
    void setCaptionsRunning(bool running) override;
    void count(Telemetry::Feature feature) override;
    void refusePrivateWindow(const CaptureWindow& window, const QString& detail) override;
    bool privateTabShowing() const override { return guard_->siteHidden(); }
    void endGuardHold() override { guard_->endHold(); }
    std::uint64_t guardHoldsPlaced() const override { return guard_->holdsPlaced(); }
    void endGuardHoldAnswered(std::uint64_t placedAtFilter) override { guard_->endHoldAnswered(placedAtFilter); }
    void sourceChanged(double scale) override { timer_->sourceChanged(scale); }
    void resetCompanions() override { timer_->resetCompanions(); }
    void clearTracking() override;
    void clearDrawing() override { pointer_->clearDrawing(); }
    bool isCompanion(std::uint32_t window) const override { return timer_->isCompanion(window); }
    bool veiled() const override { return guard_->veiled(); }
    std::optional<std::uint32_t> veilWindow() const override { return guard_->veilWindow(); }
    double veiledAt() const override { return guard_->veiledAt(); }
    void veil(std::optional<std::uint32_t> window) override { guard_->veil(window); }
    QWidget* stageWindow() const override;
    const std::optional<ScreenRect>& sourceRect() const override { return timer_->sourceRect(); }
    bool sourceOnScreen() const override { return timer_->sourceOnScreen(); }
    bool privacyVeiled() const override { return guard_->veiled() || guard_->siteHidden(); }
    QCoro::Task<> recaptureDisplay(CaptureDisplay display) override {
        return show_->recaptureDisplay(display);
    }
    QCoro::Task<> retargetCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) override {
        return show_->retarget(std::move(filter), size, crop);
    }
    void applyDrawing() override { pointer_->applyDrawing(); }
    void updateCoverText() override;
    void applyMusicSettings() override { idle_->applyMusicSettings(); }
    void publishCountdownEnd(std::optional<QDateTime> end) override;
    bool hasScene(const QString& id) const override;
    void applySceneWithID(const QString& id) override;
    QCoro::Task<std::optional<QString>> chooseFile(FileChoice choice) override;
    QSet<QString> mediaNamesInUse() const override;
    void applyKeycaps() override { pointer_->applyKeycaps(); }
    void applyCamera() override { cameraControl_->apply(); }
    bool guardWatching() const override;
    bool pictureHeld() const override { return frozen_ || guard_->held() || guard_->veiled(); }
    void startSourceReload() override { spawn(reloadSources(), "source reload"); }
    void sourcesReloading() override { timer_->sourcesReloaded(); }
    SourceList::Hidden takeContent(const ShareableContent& content) override;
    void checkGuard() override { guard_->checkGuard(); }
    bool overlaysNeedExactFrame() const override { return pointer_->overlaysNeedExactFrame(); }
    void hideOverlays() override { pointer_->hideOverlays(); }
    void sourceClosed() override { spawn(takeOffStage(true), "take off a closed window"); }
    void windowOnStageClosed() override;
    void sourceResized(QSizeF pixels) override;
    void intervalChanged() override;
    void setRecordingBusy(bool value) override;
    std::vector<CaptionLine> runningCaptions(const QDateTime& start, const QDateTime& now) override;
    void keepRecordingCaptions(std::vector<CaptionLine> lines) override;

    Platform platform_;
    Services services_;
    Kind kind_;
    std::shared_ptr<Defaults> appDefaults_;
    std::shared_ptr<Defaults> standardDefaults_;

    QList<StageSource> sources_;
    std::optional<StageSource> current_;
    bool frozen_ = false;
    PinSlots pins_;
    QList<CameraController::Device> cameras_;
    bool hasScreenAccess_ = false;
    bool hotkeysRegistered_ = true;
    std::optional<QString> errorMessage_;
    std::optional<ErrorFix> errorFix_;
    std::optional<QDateTime> recordingSince_;
    bool recordingBusy_ = false;
    bool settingsApplyQueued_ = false;
    bool following_ = false;
    bool captionsRunning_ = false;
    std::optional<LastSetup> lastSetup_;
    bool keysAllowed_ = false;
    bool stageOutOfSight_ = false;
    bool guardPaused_ = false;
    QSet<QString> mutedPrivacy_;
    std::optional<QDateTime> countdownEnd_;
    bool musicArmed_ = false;
    bool musicPreviewing_ = false;
    QString coverText_;

    std::unique_ptr<StageSettings> settings_;
    std::unique_ptr<ShortcutStore> shortcuts_;
    std::unique_ptr<PrivacyList> guarded_;
    std::unique_ptr<CaptureEngine> engine_;
    std::unique_ptr<CameraController> camera_;
    std::unique_ptr<StageRecorder> recorder_;
    std::unique_ptr<KeyWatcher> keys_;
    std::unique_ptr<HoldMusic> music_;

    std::unique_ptr<PrivacyGuard> guard_;
    std::unique_ptr<MainTimer> timer_;
    std::unique_ptr<PointerEffects> pointer_;
    std::unique_ptr<ShowPipeline> show_;
    std::unique_ptr<FollowFocus> follow_;
    std::unique_ptr<CameraControl> cameraControl_;
    std::unique_ptr<IdleControl> idle_;
    std::unique_ptr<SettingsApplier> applier_;
    std::unique_ptr<RecordingControl> recording_;
    std::unique_ptr<LiveCaptioner> captioner_;
    std::unique_ptr<CaptionControl> captionControl_;
    std::unique_ptr<SceneStore> sceneStore_;
    std::unique_ptr<SceneControl> sceneControl_;
    std::unique_ptr<MeetingControl> meetingControl_;

    bool askedForScreenAccess_ = false;
    bool started_ = false;
    std::unique_ptr<StageWindowController> stage_;
    StageView* stageView_ = nullptr;
    std::unique_ptr<PreviewControl> previewControl_;
    std::unique_ptr<Hotkeys> hotkeys_;
    std::unique_ptr<SourceList> sourceList_;
    // Transcripts offered for saving, or to be offered once a quit's recording is saved, whose
    // panel has not been answered.
    std::map<int, CaptionControl::Transcript> unanswered_;
    int nextUnanswered_ = 0;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
