#include "scenes/SceneStore.h"

#include "base/Defaults.h"
#include "base/StoredList.h"

namespace vx {

SceneStore::SceneStore(std::shared_ptr<Defaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    load();
}

void SceneStore::load() {
    StoredList<StageScene> stored = readStoredList<StageScene>(*defaults_, key());
    // Only outside edits give more than four; the rest are kept, not cut.
    for (qsizetype i = kMaxScenes; i < stored.entries.size(); ++i)
        stored.unreadable.append(elementText(stored.entries[i].toJson()));
    scenes_ = stored.entries.mid(0, kMaxScenes);
    if (keepAside(*defaults_, key(), stored.unreadable))
        loadProblem_ = QStringLiteral("Some saved scenes couldn't be loaded, so Velantrix kept them aside.");
}

qsizetype SceneStore::indexOf(const QUuid& id) const {
    for (qsizetype i = 0; i < scenes_.size(); ++i)
        if (scenes_[i].id == id) return i;
    return -1;
}

std::optional<StageScene> SceneStore::scene(const QUuid& id) const {
    const qsizetype i = indexOf(id);
    if (i < 0) return std::nullopt;
    return scenes_[i];
}

void SceneStore::save() {
    defaults_->set(key(), encodeList(scenes_));
}

void SceneStore::add(const StageScene& scene) {
    if (scenes_.size() >= kMaxScenes || !scene.isFinite()) return;
    auto op = notices_.operation();
    notices_.changing();
    scenes_.append(scene);
    save();
}

void SceneStore::update(const StageScene& scene) {
    const qsizetype i = indexOf(scene.id);
    if (i < 0 || !scene.isFinite()) return;
    auto op = notices_.operation();
    if (scenes_[i] != scene) {
        notices_.changing();
        scenes_[i] = scene;
    }
    save();
}

void SceneStore::setAll(QList<StageScene> scenes) {
    scenes.removeIf([](const StageScene& s) { return !s.isFinite(); });
    scenes = scenes.mid(0, kMaxScenes);
    auto op = notices_.operation();
    if (scenes != scenes_) {
        notices_.changing();
        scenes_ = std::move(scenes);
    }
    save();
}

void SceneStore::remove(const QUuid& id) {
    auto op = notices_.operation();
    if (indexOf(id) >= 0) {
        notices_.changing();
        scenes_.removeIf([&](const StageScene& s) { return s.id == id; });
    }
    save();
}

void SceneStore::move(const StageScene& scene, int offset) {
    const qsizetype from = indexOf(scene.id);
    const qsizetype to = from + offset;
    if (from < 0 || to < 0 || to >= scenes_.size()) return;
    auto op = notices_.operation();
    notices_.changing();
    scenes_.swapItemsAt(from, to);
    save();
}

void SceneStore::apply(const StageScene& scene, StageSettings& settings) {
    using S = StageSettings;
    if (auto corner = fromRawValue<S::Corner>(scene.cameraCorner)) settings.setCameraCorner(*corner);
    settings.setCameraCustom(QPointF(scene.cameraCustomX, scene.cameraCustomY));
    if (auto shape = fromRawValue<S::CameraShape>(scene.cameraShape)) settings.setCameraShape(*shape);
    settings.setCameraSize(scene.cameraSize);
    if (scene.cameraZoom) settings.setCameraZoom(*scene.cameraZoom);
    if (scene.cameraBackground) {
        if (auto background = fromRawValue<S::CameraBackground>(*scene.cameraBackground))
            settings.setCameraBackground(*background);
    }
    settings.setCameraOn(scene.cameraOn);
    // Just me never turns on without the camera.
    settings.setSoloOn(scene.soloOn && settings.cameraOn());
    settings.setSpotlightOn(scene.spotlightOn);
    settings.setHaloOn(scene.haloOn);
    settings.setZoomOn(scene.zoomOn);
    settings.setStageText(scene.stageText);
    settings.setTextOn(scene.textOn);
    settings.setFillStage(scene.fillStage);
    if (auto backdrop = fromRawValue<S::Backdrop>(scene.backdrop)) settings.setBackdrop(*backdrop);
}

} // namespace vx
