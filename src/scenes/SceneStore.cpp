#include "scenes/SceneStore.h"

#include "base/Defaults.h"
#include "base/StoredList.h"

#include <QStringList>

namespace vx {

SceneStore::SceneStore(std::shared_ptr<Defaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    load();
}

void SceneStore::load() {
    StoredList<StageScene> stored = readStoredList<StageScene>(*defaults_, key());
    // Only outside edits store more than four; those past the fourth place are kept, not cut.
    QList<qsizetype> places;
    QVariantList beyond;
    for (qsizetype i = 0; i < stored.entries.size(); ++i) {
        const qsizetype place = stored.positions[i];
        if (place < kMaxScenes) {
            scenes_.append(stored.entries[i]);
            places.append(place);
        } else {
            beyond.append(elementText(stored.array[place]));
        }
    }
    numbers_ = StoredNumbers::loaded(stored.array, places, kMaxScenes);
    keepAside(stored.unreadable, beyond);
}

void SceneStore::keepAside(const QVariantList& unreadable, const QVariantList& beyond) {
    // Scenes past the fourth were read well: saying they couldn't be loaded would be false.
    QStringList said;
    if (vx::keepAside(*defaults_, key(), unreadable))
        said << QStringLiteral("Some saved scenes couldn't be loaded, so Velantrix kept them aside.");
    if (vx::keepAside(*defaults_, key(), beyond, QStringLiteral("were read but are past the fourth")))
        said << QStringLiteral("Only four scenes are kept, so Velantrix put the rest aside.");
    if (!said.isEmpty()) loadProblem_ = said.join(QLatin1Char(' '));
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

std::optional<StageScene> SceneStore::numbered(int number) const {
    const qsizetype i = numbers_.position(number);
    if (i < 0) return std::nullopt;
    return scenes_[i];
}

void SceneStore::save() {
    defaults_->set(key(), numbers_.encode(scenes_));
}

void SceneStore::add(const StageScene& scene) {
    if (scenes_.size() >= kMaxScenes || !scene.isFinite()) return;
    auto op = notices_.operation();
    notices_.changing();
    scenes_.append(scene);
    numbers_ = StoredNumbers::counting(scenes_.size());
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
    QVariantList beyond;
    for (qsizetype i = kMaxScenes; i < scenes.size(); ++i)
        beyond.append(elementText(scenes[i].toJson()));
    scenes = scenes.mid(0, kMaxScenes);
    auto op = notices_.operation();
    const StoredNumbers numbers = StoredNumbers::counting(scenes.size());
    if (scenes != scenes_ || numbers != numbers_) {
        notices_.changing();
        scenes_ = std::move(scenes);
        numbers_ = numbers;
    }
    save();
    keepAside({}, beyond);
}

void SceneStore::remove(const QUuid& id) {
    auto op = notices_.operation();
    if (indexOf(id) >= 0) {
        notices_.changing();
        scenes_.removeIf([&](const StageScene& s) { return s.id == id; });
        numbers_ = StoredNumbers::counting(scenes_.size());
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
    numbers_ = StoredNumbers::counting(scenes_.size());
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
