#pragma once
#include "stage/camera/CameraController.h"
#include "stage/overlays/PresenterOverlays.h"
#include "model/StageAction.h"
#include "model/StageSettings.h"
#include "model/StageSource.h"
#include "base/Async.h"
#include "platform/Platform.h"
#include "recording/StageRecorder.h"
#include "stage/KeyWatcher.h"
#include "stage/StagePreview.h"
#include "stage/StageView.h"
#include "stage/layers/Layer.h"
#include "telemetry/Telemetry.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <memory>
#include <optional>

namespace vx {

class CaptureEngine;
class HoldMusic;
class HotkeyCenter;
class InkCanvas;
class PrivacyList;
class PrivateBadge;
class ShortcutStore;
class StageView;
class StageWindowController;
class Timer;

// The one model of the program: what is on stage and everything that decides it. Main thread
// only. Published state announces `willChange` before a change and `changed` after it; a few
// properties run a reaction inside their setter.
class AppModel : public QObject {
    Q_OBJECT
public:
    // The status line's fix: a button label and what it opens.
    struct ErrorFix {
        QString label;
        QString target;
        bool operator==(const ErrorFix&) const = default;
    };
    struct CameraDevice {
        QString id;
        QString name;
    };

    // `appDefaults`: the standard suite, or the render modes' scratch suite.
    AppModel(Platform platform, QStringList arguments, std::shared_ptr<Defaults> appDefaults);
    ~AppModel() override;

    // --- published state -----------------------------------------------------------------------
    const QList<StageSource>& sources() const { return sources_; }
    void setSources(QList<StageSource> value);
    const std::optional<StageSource>& current() const { return current_; }
    void setCurrent(std::optional<StageSource> value);
    bool frozen() const { return frozen_; }
    void setFrozen(bool value);
    const PinSlots& pins() const { return pins_; }
    void setPins(const PinSlots& value);
    const QList<CameraDevice>& cameras() const { return cameras_; }
    bool hasScreenAccess() const { return hasScreenAccess_; }
    void setHasScreenAccess(bool value);
    bool hotkeysRegistered() const { return hotkeysRegistered_; }
    void setHotkeysRegistered(bool value);
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    void setErrorMessage(std::optional<QString> value);
    const std::optional<ErrorFix>& errorFix() const { return errorFix_; }
    void setErrorFix(std::optional<ErrorFix> value);
    const std::optional<QDateTime>& recordingSince() const { return recordingSince_; }
    void setRecordingSince(std::optional<QDateTime> value);
    bool recordingBusy() const { return recordingBusy_; }
    bool following() const { return following_; }
    void setFollowing(bool value);
    bool captionsRunning() const { return captionsRunning_; }
    const std::optional<LastSetup>& lastSetup() const { return lastSetup_; }
    void setLastSetup(std::optional<LastSetup> value);
    bool keysAllowed() const { return keysAllowed_; }
    bool stageOutOfSight() const { return stageOutOfSight_; }
    bool guardPaused() const { return guardPaused_; }
    void setGuardPaused(bool value);
    const QSet<QString>& mutedPrivacy() const { return mutedPrivacy_; }
    void setMutedPrivacy(QSet<QString> value);
    const std::optional<QDateTime>& countdownEnd() const { return countdownEnd_; }
    bool musicArmed() const { return musicArmed_; }
    void setMusicArmed(bool value);
    bool musicPreviewing() const { return musicPreviewing_; }
    void setMusicPreviewing(bool value);

    // --- owned objects -------------------------------------------------------------------------
    StageSettings& settings() const { return *settings_; }
    ShortcutStore& shortcuts() const { return *shortcuts_; }
    PrivacyList& guarded() const { return *guarded_; }
    CaptureEngine& engine() const { return *engine_; }
    StageRecorder& recorder() const { return *recorder_; }
    HoldMusic& music() const { return *music_; }
    PrivateBadge& privateBadge() const { return *privateBadge_; }
    KeyWatcher& keys() const { return *keys_; }
    const Layer::Ptr& previewLayer() const { return previewLayer_; }
    const Platform& platform() const { return platform_; }
    std::shared_ptr<Defaults> appDefaults() const { return appDefaults_; }
    // The usage reporter that counts features; without one nothing is counted (sample model).
    void useTelemetry(Telemetry* telemetry) { telemetry_ = telemetry; }

    // The stage window with its view, cover and note; made by start(), absent before and in the
    // sample model.
    StageWindowController* stage() const { return stage_.get(); }
    // The stage view, once the stage window exists. Tests may attach a view of their own.
    StageView* stageView() const { return stageView_; }
    void attachStageView(StageView* view) { stageView_ = view; }

    // --- start-up wiring -------------------------------------------------------------------------
    // Wires the model once: callbacks, the stage window, observers, subscriptions, hot keys,
    // the settings and the first source list. Does nothing for the sample model.
    void start();
    bool started() const { return started_; }
    void loadPins();
    void privacyListChanged();
    void guardedAppLaunched(const RunningApplication& application);
    // Another application came to the front.
    void appActivated(const RunningApplication& application);
    // Handlers of the settings subscription and of the stage window's resize.
    void settingsChanged();
    void stageWindowResized();
    // How many times applySettings has pushed the settings (tests).
    int settingsApplied = 0;
    // The line on the stage window's cover; the stage window shows it when it exists.
    QString coverText() const { return coverText_; }

    bool isSample = false;
    bool askedForScreenAccess() const { return askedForScreenAccess_; }
    bool isRecording() const { return recordingSince_.has_value(); }

    // --- reactions and helpers -----------------------------------------------------------------
    QString audienceLine() const;
    void updateTimer();
    double timerInterval() const;
    void updateMusic();
    SoundChoice stageSoundApp() const;
    void unveil();
    QList<StageSource> displaySources() const;
    QList<StageSource> windowSources() const;
    std::optional<StageSource> resolvePin(const PinnedSource& pin) const {
        return vx::resolvePin(pin, sources_);
    }
    void savePins();

    // --- live preview and stage out of sight ------------------------------------------------------
    // The control panel's live copy of the stage window, drawn into previewLayer(); made on first use.
    StagePreview& preview();
    // Preview views now visible; each view reports when it is shown or hidden.
    int previewsShown() const { return previewsShown_; }
    void previewViewShown(bool shown);
    // Streams the preview while a preview view is visible and screen recording is allowed, else stops it.
    void updatePreview();
    // Updates stageOutOfSight from the stage window; `closing`: the window is about to close.
    // Coming back into sight restarts the preview.
    void checkStageOutOfSight(bool closing);

    // --- sources and access ----------------------------------------------------------------------
    QCoro::Task<> reloadSources();
    void requestScreenAccess();
    void recheckScreenAccess();
    std::optional<std::uint32_t> frontWindowID(qint64 pid, double minWidth, double minHeight) const;
    std::optional<QString> windowTitle(std::uint32_t number) const;
    static bool isCornerWidget(const QRectF& window, const QRectF& other);

    // --- putting sources on stage --------------------------------------------------------------
    QCoro::Task<> show(StageSource source, std::optional<StageSettings::Transition> transition = std::nullopt,
                       bool keepFollowing = false);
    QCoro::Task<> takeOffStage(bool animated);
    void reportPrivateApp(const QString& name);
    void showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                          const QString& name, bool onList);
    void clearStage();

    // --- privacy guard, as far as the stage model needs it -------------------------------------
    bool isGuardedApp(const std::optional<QString>& appId) const;
    bool isMuted(const QString& key) const;
    QSet<QString> unmutedGuardedIDs(const QSet<QString>& ids) const;
    ContentFilter displayFilter(const CaptureDisplay& display) const;
    QCoro::Task<> applyGuard(bool hiddenChanged);
    void setVeil();
    void checkSites();

    // --- idle screen ---------------------------------------------------------------------------
    void stopCountdown();

    // Runs one tick of the main timer.
    void timerFired();
    const Timer* mainTimer() const { return timer_.get(); }

    // Fields other parts of the program read.
    bool veiled = false;
    bool siteHidden = false;
    bool guardHold = false;
    bool suppressNextSourceChapter = false;
    std::optional<std::uint32_t> badgedWindow;
    std::optional<std::uint32_t> veilWindow;
    double veiledAt = -1e9;
    std::optional<RunningApplication> ownApp;
    std::vector<RunningApplication> hiddenApps;
    QSet<qint64> hiddenPIDs;
    std::vector<RunningApplication> notificationApps;
    std::vector<std::uint32_t> companions;
    std::optional<QRectF> companionScreen;
    int companionSwitch = 0;
    std::optional<QRectF> sourceRect;
    double sourceScale = 2.0;
    bool sourceOnScreen = true;
    double shapeChecked = -1e9;
    double lastReload = -1e9;
    int tick = 0;

    // --- callbacks from the media objects and the stage window ------------------------------------
    // start() connects them; all run on the main thread and hold the model weakly.
    void captureStopped(const CaptureError& error);
    void previewStopped();
    void firstFrame();
    // The key watcher's reports, shown as keycaps.
    void showPressedKeys(int keyCode, int modifiers);
    void loadLastSetup();
    void cameraMoved(double x, double y);
    void cameraAspectChanged(double aspect);
    void followFace(double x, double y);
    void stageCloseRequested();
    QCoro::Task<> takeEverythingOffStage();
    void updateOverlays();
    // The last keycaps shown, how many times in a row, and when (clock seconds).
    struct LastKeys {
        QString text;
        int count = 0;
        double at = 0;
    };
    std::optional<LastKeys> lastKeys;
    QPointF faceTarget{0.5, 0.5};
    bool faceGliding = false;

    // --- applying the settings -------------------------------------------------------------------
    // Pushes every setting to what shows it; does nothing before the stage view exists.
    void applySettings();
    std::optional<StageView::Presenter> updatePresenterCard() const;
    void updateKeycaps();
    void applyQuiet();
    void updateCaptions();
    void saveLastSetup();
    QCoro::Task<> startCamera();
    QCoro::Task<> recaptureDisplay(CaptureDisplay display);
    static QSizeF stageAspectFor(StageSettings::StageShape shape);
    CameraController& camera() const { return *camera_; }
    // The stage view's drawing canvas, made on first use; needs the stage view.
    InkCanvas& stageInk();
    bool cameraRunning = false;
    QString cameraDeviceInUse;
    bool quietApplied = false;
    bool captionOthersInUse = false;
    double captionOffset = 0;
    double captionsBegan = 0;

    // --- the main timer and the shared window ----------------------------------------------------
    bool pointerEffectsOn() const;
    std::optional<std::uint32_t> currentWindowID() const;
    void trackSourceWindow(const StageSource& source);
    void updateGlow();
    void checkWindowShape(const QRectF& rect);
    bool isSourceFocused(std::uint32_t windowID);
    // `pointer`: screen point, origin at the top left of the first display.
    void placeSpotlightOverlay(std::optional<QPointF> pointer);
    GlowOverlay& glow() const { return *glow_; }
    InkOverlay& inkOverlay() const { return *inkOverlay_; }
    SpotlightOverlay& spotlightOverlay() const { return *spotlightOverlay_; }
    std::optional<WindowShape> sourceShape;
    // Measures a captured window's outline (pixels); replaceable for tests.
    std::function<std::optional<WindowShape>(int, int, const uchar*, qsizetype)> measureWindowShape =
        &WindowShape::measure;
    struct FocusCheck {
        std::uint32_t window = 0;
        bool focused = false;
        double at = 0;
    };
    std::optional<FocusCheck> focusCheck;
    // --- follow focus and the stage window's place in the share list ------------------------------
    // What is in front for follow focus: nothing to follow, a guarded application, or a window.
    struct FrontAnswer {
        enum class Kind { none, guarded, window };
        Kind kind = Kind::none;
        std::uint32_t window = 0;
        bool operator==(const FrontAnswer&) const = default;
    };
    FrontAnswer frontWindow() const;
    // The main timer's look at the front window (at most every 0.4 s).
    void checkFollow();
    void startFollowTask();
    QCoro::Task<> followFront(CancelToken token);
    void reportPrivateFront(const QString& name);
    void keepStageFirstInShareList(const RunningApplication& app);
    QCoro::Task<> orderStageBelow(RunningApplication app, CancelToken token);
    // Application ids whose windows never count as the front window, and of meeting applications.
    static bool isIgnoredFrontApp(const QString& appId);
    static bool isMeetingApp(const QString& appId);
    // The running follow-focus and share-list tasks; each is cancelled before a successor starts.
    std::optional<CancelToken> followTask;
    std::optional<CancelToken> shareListTask;
    double lastFollowCheck = -1e9;
    // Not built yet: the display guard's check and companion windows. Each does nothing for now.
    void checkGuard();
    void checkCompanions(std::uint32_t windowID);
    void restartCompanions();
    // The captured cursor, the on-screen spotlight and the stage's pointer effects and drawing,
    // from one read of the pointer.
    void trackPointer();

Q_SIGNALS:
    void willChange();
    void changed();

    // --- stage actions, hot keys and pointer monitors --------------------------------------------
    // Every action runs the same operation whether a hot key, a menu or the control panel asked.
public:
    // Returns at once; the asynchronous actions run as main-thread tasks.
    void perform(StageAction action);
    // The hot keys' handler: performs the action while the model still exists.
    static void hotkeyPressed(QPointer<AppModel> model, StageAction action);
    // Grabs one hot key per bound action, after releasing all of them; none while the shortcut
    // store is suspended. A refused combination clears `hotkeysRegistered` and is named on the
    // status line.
    void registerHotkeys();
    HotkeyCenter& hotkeyCenter();
    QCoro::Task<> shareFocusedWindow();
    QCoro::Task<> shareScreenUnderPointer();
    // `step` +1 or -1; both ends wrap around.
    void cycleSource(int step);
    void toggleSolo();
    void nextCameraCorner();
    void nextCameraShape();
    void toggleFreeze();
    void clearEffects();
    void toggleRecording();
    void toggleFollow();
    void toggleMusic();
    // `slot` 0 to 8.
    QCoro::Task<> showPinnedSlot(int slot);
    void applySceneSlot(int index);
    void switchProfile(const QString& id);
    void bringStageForward();
    // The pointer monitors, once for the life of the process.
    void installEventMonitors();
    void mouseClicked();
    void mouseMoved();
    // Where the pointer is, in window-list coordinates (points, origin at the top left of the
    // first display). The system's pointer when unset; tests script it.
    std::function<QPointF()> pointerLocation;
    // The status line for an action whose feature this version does not have yet.
    void reportUnavailable(const QString& feature);

private:
    void reportHotkeyFailures();
    std::shared_ptr<HotkeyCenter> hotkeyCenter_;
    std::shared_ptr<QObject> localMonitor_;
    // --- end of stage actions ------------------------------------------------------------------------

private:
    void currentDidChange(const std::optional<StageSource>& old);
    void errorMessageDidChange(const std::optional<QString>& old);
    void followingDidChange(bool old);
    void guardPausedDidChange(bool old);
    template <class T> void assign(T& field, T value);
    void hideNameTag();

    Platform platform_;
    std::shared_ptr<Defaults> appDefaults_;
    std::shared_ptr<Defaults> standardDefaults_;

    QList<StageSource> sources_;
    std::optional<StageSource> current_;
    bool frozen_ = false;
    PinSlots pins_;
    QList<CameraDevice> cameras_;
    bool hasScreenAccess_ = false;
    bool hotkeysRegistered_ = true;
    std::optional<QString> errorMessage_;
    std::optional<ErrorFix> errorFix_;
    std::optional<QDateTime> recordingSince_;
    bool recordingBusy_ = false;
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

    std::unique_ptr<StageSettings> settings_;
    std::unique_ptr<ShortcutStore> shortcuts_;
    std::unique_ptr<PrivacyList> guarded_;
    Layer::Ptr previewLayer_;
    std::unique_ptr<CaptureEngine> engine_;
    std::unique_ptr<StageRecorder> recorder_;
    std::unique_ptr<PrivateBadge> privateBadge_;
    std::unique_ptr<HoldMusic> music_;

    bool askedForScreenAccess_ = false;
    bool started_ = false;
    std::unique_ptr<StageWindowController> stage_;
    StageView* stageView_ = nullptr;
    QString coverText_;
    // --- live preview and stage out of sight ---
    std::unique_ptr<StagePreview> preview_;
    int previewsShown_ = 0;
    QCoro::Task<> restartPreview();
    std::unique_ptr<Timer> timer_;
    std::unique_ptr<Timer> musicLimit_;
    // Newest show or take-off; an older one that completes later changes nothing.
    quint64 stageRequest_ = 0;
    // An overtaken show whose capture started anyway: the stream shows it until a newer show
    // succeeds or a take-off stops it, so a newer show that fails puts it on stage after all.
    struct OvertakenShow {
        StageSource source;
        double scale = 1;
        QSizeF pixels;
    };
    std::optional<OvertakenShow> overtakenShow_;
    // The steps of a show once its capture runs.
    void showSucceeded(const StageSource& source, double scale, QSizeF pixels);
    // Newest source reload; only its answer is applied.
    quint64 reloadRequest_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Telemetry* telemetry_ = nullptr;
    void countFeature(Telemetry::Feature feature) {
        if (telemetry_) telemetry_->count(feature);
    }

    // --- applying the settings and the main timer --------------------------------------------------
    void hideKeycaps();
    void applyCamera();
    Layer::Ptr cameraPicture() const;
    // Live captions are not built yet: starting them fails with a clear message.
    void startCaptions(bool others);
    void captionsStopped();
    void restartCaptions();
    std::unique_ptr<CameraController> camera_ = std::make_unique<CameraController>();
    std::unique_ptr<GlowOverlay> glow_ = std::make_unique<GlowOverlay>();
    std::unique_ptr<InkOverlay> inkOverlay_ = std::make_unique<InkOverlay>(platform_.clock);
    std::unique_ptr<SpotlightOverlay> spotlightOverlay_ = std::make_unique<SpotlightOverlay>();
    std::unique_ptr<KeyWatcher> keys_ = std::make_unique<KeyWatcher>(platform_.keyTap, platform_.permissions);
    std::shared_ptr<InkCanvas> stageInk_;
    StageView* stageInkView_ = nullptr;
};

} // namespace vx
