#include "core/SceneControl.h"

#include "base/Async.h"
#include "base/OneLine.h"
#include "privacy/PrivacyList.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"
#include "stage/StageView.h"

namespace vx {

namespace {
// A name stays on one line: control characters become spaces, which are then trimmed.
QString trimmedName(const QString& typed) {
    const QString name = oneLine(typed);
    qsizetype b = 0, e = name.size();
    auto blank = [&](qsizetype i) { return name[i] == QLatin1Char(' '); };
    while (b < e && blank(b))
        ++b;
    while (e > b && blank(e - 1))
        --e;
    return name.mid(b, e - b);
}
} // namespace

SceneControl::SceneControl(Host& host, const Platform& platform, StageSettings& settings, SceneStore& scenes,
                           PrivacyList& privacy, std::shared_ptr<Defaults> appDefaults, bool isSample)
    : host_(host), platform_(platform), settings_(settings), scenes_(scenes), privacy_(privacy),
      appDefaults_(std::move(appDefaults)), isSample_(isSample) {}

SceneControl::~SceneControl() = default;

std::optional<PinnedSource> SceneControl::currentPin() const {
    const auto& current = host_.current();
    return current ? std::optional(PinnedSource::fromSource(*current)) : std::nullopt;
}

// --- scenes ----------------------------------------------------------------------------------------

void SceneControl::applyScene(const StageScene& scene) {
    host_.count(Telemetry::Feature::sceneApplied);
    host_.sceneApplied(scene);
    const StageSettings::Transition transition = scene.switchTransition();
    const std::optional<StageSource> target = scene.source ? host_.resolvePin(*scene.source) : std::nullopt;
    const auto& current = host_.current();
    const bool newSource = target && (!current || target->id != current->id);

    bool skipped = false;
    if (host_.markSceneChapter(scene.name) && newSource) {
        host_.setSkipNextSourceChapter(true);
        ++chapterSkips_;
        skipped = true;
    }

    if (newSource) {
        SceneStore::apply(scene, settings_);
        spawn(switchSource(*target, transition, skipped), "switch to a scene");
        return;
    }
    if (scene.source && !target) {
        SceneStore::apply(scene, settings_);
        host_.setErrorMessage(scene.name + QStringLiteral(": ") + scene.source->title +
                              QStringLiteral(" isn't open right now."));
        return;
    }
    // The same source, or none: the change of look itself plays the scene's transition.
    if (StageView* view = host_.stageView()) {
        view->setTransitionOnce(transition);
        view->holdPicture(false);
    }
    SceneStore::apply(scene, settings_);
    const auto alive = lifetime_.token();
    platform_.clock->schedule(0.05, [this, alive] {
        if (!alive) return;
        if (StageView* view = host_.stageView()) view->releaseHold();
    });
}

QCoro::Task<> SceneControl::switchSource(StageSource target, StageSettings::Transition transition,
                                         bool skipped) {
    const quint64 skip = chapterSkips_;
    const auto alive = lifetime_.token();
    co_await host_.show(std::move(target), transition, false);
    if (!alive) co_return;
    // A refused or failed show changed nothing, so its skip must not swallow a later chapter.
    if (skipped && skip == chapterSkips_) host_.setSkipNextSourceChapter(false);
}

void SceneControl::saveScene(const QString& name) {
    if (scenes_.scenes().size() >= SceneStore::kMaxScenes) return;
    QString trimmed = trimmedName(name);
    if (trimmed.isEmpty()) trimmed = QStringLiteral("Scene %1").arg(scenes_.scenes().size() + 1);
    scenes_.add(StageScene::capture(trimmed, settings_, currentPin()));
}

void SceneControl::updateScene(const StageScene& scene) {
    StageScene updated = StageScene::capture(scene.name, settings_, currentPin());
    updated.id = scene.id;
    updated.transition = scene.transition;
    updated.notes = scene.notes;
    scenes_.update(updated);
}

void SceneControl::setSceneTransition(StageSettings::Transition transition, const StageScene& scene) {
    StageScene changed = scene;
    changed.transition = rawValue(transition);
    scenes_.update(changed);
}

void SceneControl::applySceneSlot(int index) {
    if (const auto scene = scenes_.numbered(index + 1)) applyScene(*scene);
}

// --- demo profiles ------------------------------------------------------------------------------------

ProfileStore& SceneControl::profiles() {
    if (!profiles_) {
        profiles_ = std::make_unique<ProfileStore>(
            appDefaults_,
            [this] {
                return DemoProfile::capture(QUuid::createUuid(), QStringLiteral("Default"), settings_,
                                            scenes_.scenes(), host_.pins(), privacy_);
            },
            isSample_ ? ProfileStore::Writes::never : ProfileStore::Writes::saved);
    }
    return *profiles_;
}

DemoProfile SceneControl::snapshotProfile() {
    ProfileStore& store = profiles();
    return DemoProfile::capture(store.activeID(), store.active().name, settings_, scenes_.scenes(),
                                host_.pins(), privacy_);
}

void SceneControl::followSetup() {
    if (switching_ || isSample_) return;
    profiles().updateActive(snapshotProfile());
}

void SceneControl::applyProfile(const DemoProfile& profile) {
    switching_ = true;
    host_.setPins(ProfileStore::apply(profile, settings_, scenes_, privacy_));
    // A profile stored with more than four scenes keeps the rest aside.
    if (const auto problem = scenes_.takeLoadProblem()) host_.setErrorMessage(*problem);
    host_.savePins();
    host_.applySettings();
    host_.updateTimer();
    host_.startSourceReload();
    switching_ = false;
}

void SceneControl::addProfile(const QString& name, bool duplicate) {
    ProfileStore& store = profiles();
    const DemoProfile snapshot = snapshotProfile();
    DemoProfile added = duplicate ? snapshot : DemoProfile::fresh(name, privacy_.apps(), privacy_.sites());
    if (duplicate) {
        added.id = QUuid::createUuid();
        added.name = name;
    }
    store.updateActive(snapshot);
    if (const auto stored = store.add(std::move(added))) applyProfile(*stored);
}

void SceneControl::deleteProfile(const QUuid& id) {
    ProfileStore& store = profiles();
    const auto removal = store.remove(id);
    if (!removal) return;
    if (removal->newActive) applyProfile(*removal->newActive);
    store.removeUnusedFiles(removal->removed, settings_, platform_.paths->mediaFolder());
}

void SceneControl::switchProfile(const QUuid& id) {
    ProfileStore& store = profiles();
    if (id == store.activeID()) return;
    const auto profile = store.switchTo(id, snapshotProfile());
    if (!profile) return;
    host_.count(Telemetry::Feature::profileSwitched);
    applyProfile(*profile);
}

void SceneControl::switchProfileSlot(int index) {
    // A copy of the id: switching writes to the list the profile is in.
    if (const DemoProfile* profile = profiles().numbered(index + 1)) switchProfile(QUuid(profile->id));
}

// --- the last setup ------------------------------------------------------------------------------------

QCoro::Task<> SceneControl::restoreLastSetup() {
    return vx::restoreLastSetup(this, lifetime_.token());
}

std::optional<LastSetup> SceneControl::takeLastSetup() {
    std::optional<LastSetup> setup = host_.lastSetup();
    if (setup) host_.setLastSetup(std::nullopt);
    return setup;
}

void SceneControl::switchCameraOn() {
    settings_.setCameraOn(true);
}

QCoro::Task<> SceneControl::show(StageSource source) {
    return host_.show(std::move(source), std::nullopt, false);
}

} // namespace vx
