#include "core/AppModel.h"
#include "core/MediaFilePanel.h"
#include "core/ModelTexts.h"

#include "base/Clock.h"
#include "base/StoredList.h"
#include "controls/Theme.h"
#include "idle/HoldMusic.h"
#include "model/HotkeyCenter.h"
#include "model/ShortcutStore.h"
#include "captions/TranscriptSavePanel.h"
#include "privacy/PrivacyList.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"
#include "telemetry/Telemetry.h"

namespace vx {

AppModel::AppModel(Platform platform, Services services, QStringList arguments,
                   std::shared_ptr<Defaults> appDefaults, Kind kind)
    : platform_(std::move(platform)), services_(std::move(services)), kind_(kind),
      appDefaults_(std::move(appDefaults)), standardDefaults_(platform_.defaults->standard()) {
    Q_ASSERT(services_.telemetry && services_.hotkeys && services_.theme);
    hasScreenAccess_ = platform_.permissions->screenRecordingAllowed();
    keysAllowed_ = platform_.permissions->inputMonitoringAllowed();
    settings_ = std::make_unique<StageSettings>(appDefaults_, platform_.paths);
    // Large photos decode off the main thread; the render modes draw once and decode in place.
    if (kind_ == Kind::live && platform_.makeQueue) {
        std::shared_ptr<SerialQueue> pictures = platform_.makeQueue(QStringLiteral("velantrix.pictures"));
        settings_->decodePicturesOn([pictures](std::function<void()> job) { pictures->post(std::move(job)); });
    }
    shortcuts_ = std::make_unique<ShortcutStore>(standardDefaults_);
    sceneStore_ = std::make_unique<SceneStore>(appDefaults_);
    guarded_ = std::make_unique<PrivacyList>(appDefaults_);
    engine_ = std::make_unique<CaptureEngine>(platform_.screenCapture);
    previewControl_ = std::make_unique<PreviewControl>(static_cast<PreviewControl::Host&>(*this), platform_);
    sourceList_ = std::make_unique<SourceList>(static_cast<SourceList::Host&>(*this), platform_, isSample());
    hotkeys_ = std::make_unique<Hotkeys>(static_cast<Hotkeys::Host&>(*this), *services_.hotkeys, *shortcuts_,
                                         platform_.keyNames);
    camera_ = std::make_unique<CameraController>(platform_);
    recorder_ = std::make_unique<StageRecorder>(platform_);
    // The controllers own the overlays: the glow, the badge, the drawings and the spotlight.
    guard_ = std::make_unique<PrivacyGuard>(static_cast<PrivacyGuard::Host&>(*this), platform_, *guarded_,
                                            *settings_, *engine_);
    timer_ = std::make_unique<MainTimer>(static_cast<MainTimer::Host&>(*this), platform_, *settings_,
                                         *engine_, services_.measureWindowShape);
    keys_ = std::make_unique<KeyWatcher>(platform_.keyTap, platform_.permissions);
    pointer_ = std::make_unique<PointerEffects>(static_cast<PointerEffects::Host&>(*this), platform_,
                                                *settings_, *shortcuts_, *engine_, *keys_);
    show_ = std::make_unique<ShowPipeline>(static_cast<ShowPipeline::Host&>(*this), platform_, *settings_,
                                           *engine_);
    follow_ = std::make_unique<FollowFocus>(static_cast<FollowFocus::Host&>(*this), platform_, *settings_);
    cameraControl_ =
        std::make_unique<CameraControl>(static_cast<CameraControl::Host&>(*this), *settings_, *camera_);
    applier_ = std::make_unique<SettingsApplier>(static_cast<SettingsApplier::Host&>(*this), platform_,
                                                 *settings_, *engine_);
    recording_ = std::make_unique<RecordingControl>(static_cast<RecordingControl::Host&>(*this), platform_,
                                                    *settings_, *recorder_);
    captioner_ = std::make_unique<LiveCaptioner>(platform_);
    captionControl_ = std::make_unique<CaptionControl>(static_cast<CaptionControl::Host&>(*this), platform_,
                                                       *settings_, *captioner_);
    // The controller lives no longer than the model.
    captionControl_->offerTranscript = [this](std::vector<CaptionLine> lines, QDateTime date) {
        return keepTranscript(std::move(lines), std::move(date));
    };
    sceneControl_ =
        std::make_unique<SceneControl>(static_cast<SceneControl::Host&>(*this), platform_, *settings_,
                                       *sceneStore_, *guarded_, appDefaults_, isSample());
    meetingControl_ = std::make_unique<MeetingControl>(static_cast<MeetingControl::Host&>(*this), platform_,
                                                       *settings_, *sceneStore_, standardDefaults_);
    music_ = std::make_unique<HoldMusic>(platform_);
    idle_ =
        std::make_unique<IdleControl>(static_cast<IdleControl::Host&>(*this), *settings_, platform_, *music_);
    askedForScreenAccess_ = arguments.contains(QStringLiteral("--pretend-asked"));
    coverText_ = audienceLine();
    // Views hear of launches from the model, also before start().
    connect(platform_.workspace.get(), &Workspace::applicationDidLaunch, this, &AppModel::applicationLaunched);
}

AppModel::~AppModel() = default;

// --- published state ---------------------------------------------------------------------------

namespace {
template <class T> bool same(const T& a, const T& b) {
    return a == b;
}
bool same(const QList<StageSource>& a, const QList<StageSource>& b) {
    return identical(a, b);
}
bool same(const std::optional<StageSource>& a, const std::optional<StageSource>& b) {
    return identical(a, b);
}
} // namespace

template <class T> bool AppModel::assign(Property property, T& field, T value) {
    if (same(field, value)) return false;
    Q_EMIT willChange(property);
    field = std::move(value);
    Q_EMIT changed(property);
    return true;
}

// The model's other files assign these too.
template bool AppModel::assign(Property, bool&, bool);

void AppModel::setSources(QList<StageSource> value) {
    assign(Property::sources, sources_, std::move(value));
}
void AppModel::setFrozen(bool value) {
    assign(Property::frozen, frozen_, value);
    if (value)
        engine_->hold(HoldReason::presenter);
    else
        engine_->release(HoldReason::presenter);
}
void AppModel::setPins(const PinSlots& value) {
    assign(Property::pins, pins_, value);
}
void AppModel::setHotkeysRegistered(bool value) {
    assign(Property::hotkeysRegistered, hotkeysRegistered_, value);
}
void AppModel::setRecordingSince(std::optional<QDateTime> value) {
    assign(Property::recordingSince, recordingSince_, std::move(value));
}
void AppModel::setRecordingBusy(bool value) {
    assign(Property::recordingBusy, recordingBusy_, value);
}
void AppModel::setErrorFix(std::optional<ErrorFix> value) {
    assign(Property::errorFix, errorFix_, std::move(value));
}
void AppModel::setLastSetup(std::optional<LastSetup> value) {
    assign(Property::lastSetup, lastSetup_, std::move(value));
}
void AppModel::setKeysAllowed(bool allowed) {
    assign(Property::keysAllowed, keysAllowed_, allowed);
}
void AppModel::setCameras(QList<CameraController::Device> devices) {
    assign(Property::cameras, cameras_, std::move(devices));
}
void AppModel::setCaptionsRunning(bool running) {
    assign(Property::captionsRunning, captionsRunning_, running);
}

// `current`, `errorMessage`, `following` and `guardPaused` react to every assignment, the same
// value included; the others only to a change.
void AppModel::setCurrent(std::optional<StageSource> value) {
    const auto old = current_;
    assign(Property::current, current_, std::move(value));
    currentDidChange(old);
}

void AppModel::setErrorMessage(std::optional<QString> value) {
    const auto old = errorMessage_;
    assign(Property::errorMessage, errorMessage_, std::move(value));
    errorMessageDidChange(old);
}

void AppModel::withdrawErrorMessage(const QString& message) {
    if (errorMessage_ == message) setErrorMessage(std::nullopt);
}

void AppModel::setFollowing(bool value) {
    const bool old = following_;
    assign(Property::following, following_, value);
    followingDidChange(old);
}

void AppModel::setGuardPaused(bool value) {
    const bool old = guardPaused_;
    assign(Property::guardPaused, guardPaused_, value);
    guardPausedDidChange(old);
}

void AppModel::setHasScreenAccess(bool value) {
    if (assign(Property::hasScreenAccess, hasScreenAccess_, value)) previewControl_->update();
}

void AppModel::setMutedPrivacy(QSet<QString> value) {
    if (!assign(Property::mutedPrivacy, mutedPrivacy_, std::move(value))) return;
    updateTimer();
    checkSites();
    spawn(reloadSources(), "source reload");
}

void AppModel::setMuted(const QString& key, bool muted) {
    if (guardPaused_) {
        setGuardPaused(false); // which empties the set
        setMutedPrivacy(muted ? QSet<QString>{key} : QSet<QString>{});
        return;
    }
    QSet<QString> keys = mutedPrivacy_;
    if (muted)
        keys.insert(key);
    else
        keys.remove(key);
    setMutedPrivacy(std::move(keys));
}

void AppModel::setMusicArmed(bool value) {
    if (assign(Property::musicArmed, musicArmed_, value)) idle_->updateMusic();
}

void AppModel::setMusicPreviewing(bool value) {
    if (assign(Property::musicPreviewing, musicPreviewing_, value)) idle_->updateMusic();
}

void AppModel::updateCoverText() {
    assign(Property::coverText, coverText_, audienceLine());
}

void AppModel::stopCountdown() {
    idle_->stopCountdown();
}

void AppModel::publishCountdownEnd(std::optional<QDateTime> end) {
    assign(Property::countdownEnd, countdownEnd_, std::move(end));
}

bool AppModel::hasScene(const QString& id) const {
    return sceneStore_->scene(QUuid::fromString(id)).has_value();
}

void AppModel::applySceneWithID(const QString& id) {
    if (const auto scene = sceneStore_->scene(QUuid::fromString(id))) applyScene(*scene);
}

QSet<QString> AppModel::mediaNamesInUse() const {
    ProfileStore& store = profiles();
    return store.userFilesExcept(store.activeID());
}

QCoro::Task<std::optional<QString>> AppModel::chooseFile(FileChoice choice) {
    const QString folder = platform_.filePanels->userFolder(choice.folder);
    return chooseMediaFile(std::move(choice), folder);
}

void AppModel::attachStageView(StageView* view) {
    stageView_ = view;
    idle_->attach(view);
}

// --- reactions ---------------------------------------------------------------------------------

void AppModel::currentDidChange(const std::optional<StageSource>& old) {
    updateCoverText();
    if (stage_) stage_->updateNote();
    updateTimer();
    idle_->currentChanged(old.has_value());
    recording_->currentChanged(old);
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
    if (old == guardPaused_) return;
    if (old && !guardPaused_) setMutedPrivacy({});
    updateTimer();
    checkSites();
    spawn(reloadSources(), "source reload");
}

QString AppModel::audienceLine() const {
    if (settings_->soloOn() && settings_->cameraOn()) return QStringLiteral("Your audience sees your camera");
    if (current_)
        return QStringLiteral("Your audience sees ") +
               (current_->title.isEmpty() ? current_->detail : current_->title);
    // Blanks only; the title is on one line already (the settings take a line break as a space).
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

void AppModel::updateTimer() {
    timer_->update();
}

void AppModel::intervalChanged() {
    // The stage's pointer goes with the last pointer effect.
    if (!pointer_->pointerEffectsOn()) pointer_->dropStagePointer();
}

bool AppModel::guardWatching() const {
    return !guarded_->isEmpty() && !guardPaused_;
}

SoundChoice AppModel::stageSoundApp() const {
    if (!settings_->soundStageOnly()) return SoundChoice::all();
    if (!current_) return SoundChoice::none();
    if (const auto* w = current_->window())
        return w->owningApplication ? SoundChoice::of(*w->owningApplication) : SoundChoice::none();
    return SoundChoice::all();
}

std::vector<CaptionLine> AppModel::runningCaptions(const QDateTime& start, const QDateTime&) {
    return captionControl_->recordingLines(start);
}

void AppModel::keepRecordingCaptions(std::vector<CaptionLine> lines) {
    recording_->keepCaptions(lines);
}

void AppModel::count(Telemetry::Feature feature) {
    services_.telemetry->count(feature);
}

// --- the controllers' view of each other ------------------------------------------------------------

void AppModel::unveil() {
    guard_->unveil();
}

bool AppModel::isGuardedApp(const std::optional<QString>& appId) const {
    return guard_->isGuardedApp(appId);
}

ContentFilter AppModel::displayFilter(const CaptureDisplay& display) const {
    return guard_->displayFilter(display);
}

void AppModel::showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                                const QString& name, bool onList) {
    guard_->showPrivateBadge(pid, windowID, name, onList);
}

void AppModel::refusePrivateWindow(const CaptureWindow& window, const QString& detail) {
    guard_->refuseWindow(window, detail);
}

void AppModel::clearTracking() {
    timer_->clear();
    pointer_->clear();
}

void AppModel::windowOnStageClosed() {
    const auto* window = current_ ? current_->window() : nullptr;
    if (window)
        timer_->sourceWindowGone(window->windowID);
    else
        sourceClosed(); // the stream showed a window an overtaken show put there
}

void AppModel::sourceResized(QSizeF pixels) {
    if (stageView_) stageView_->setSourceAspect(pixels.width() / pixels.height());
    spawn(engine_->resize(pixels), "capture resize");
}

QWidget* AppModel::stageWindow() const {
    return stage_ ? stage_->window : nullptr;
}

std::optional<std::uint32_t> AppModel::currentWindowID() const {
    if (const auto* w = current_ ? current_->window() : nullptr) return w->windowID;
    return std::nullopt;
}

// --- putting sources on stage ----------------------------------------------------------------------

QCoro::Task<> AppModel::show(StageSource source, std::optional<StageSettings::Transition> transition,
                             bool keepFollowing) {
    return show_->show(std::move(source), transition, keepFollowing);
}

QCoro::Task<> AppModel::takeOffStage(bool animated) {
    return show_->takeOffStage(animated);
}

void AppModel::clearStage() {
    show_->clearStage();
}

void AppModel::stageCloseRequested() {
    const auto alive = lifetime_.token();
    onMain([this, alive] {
        if (alive) spawn(takeEverythingOffStage(), "take everything off stage");
    });
}

QCoro::Task<> AppModel::takeEverythingOffStage() {
    setFollowing(false);
    co_await takeOffStage(true);
}

// --- pins, the last setup and the sources by kind -------------------------------------------------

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

void AppModel::loadPins() {
    const QString key = QStringLiteral("pins");
    const StoredPins stored = readPins(*appDefaults_, key);
    setPins(stored.pins);
    // The next save overwrites the slots; what could not be read is kept aside and said once.
    if (keepAside(*appDefaults_, key, stored.unreadable))
        setErrorMessage(QStringLiteral("Some pinned sources couldn't be loaded, so Velantrix kept them aside."));
}

void AppModel::savePins() {
    appDefaults_->set(QStringLiteral("pins"), encodePins(pins_));
    sceneControl_->followSetup();
}

void AppModel::loadLastSetup() {
    if (!settings_->rememberSetup()) return;
    const auto data = standardDefaults_->dataValue(QStringLiteral("lastSetup"));
    if (!data) return;
    const auto setup = LastSetup::fromData(*data);
    if (setup && (setup->source || setup->cameraOn)) setLastSetup(setup);
}

void AppModel::saveLastSetup() {
    if (!settings_->rememberSetup()) return;
    LastSetup setup;
    if (current_) setup.source = PinnedSource::fromSource(*current_);
    setup.cameraOn = settings_->cameraOn();
    standardDefaults_->set(QStringLiteral("lastSetup"), setup.toData());
}

void AppModel::attachTheme(QWidget* window) const { services_.theme->attach(window); }

} // namespace vx
