#include "core/MeetingControl.h"

#include "scenes/SceneStore.h"

namespace vx {

namespace {
NotesScene notesScene(const StageScene& scene) {
    return {scene.id, scene.name, scene.notes};
}
} // namespace

MeetingControl::MeetingControl(Host& host, const Platform& platform, StageSettings& settings,
                               SceneStore& scenes, std::shared_ptr<Defaults> standardDefaults)
    : host_(host), settings_(settings), scenes_(scenes), watcher_(platform),
      notes_(std::move(standardDefaults), platform.overlaySupport) {}

MeetingControl::~MeetingControl() = default;

void MeetingControl::start() {
    const auto alive = lifetime_.token();
    watcher_.allowed = [this, alive] { return alive && promptAllowed(); };
    watcher_.onPutFirst = [this, alive] {
        if (alive) host_.bringStageForward();
    };
    watcher_.start();
    notes_.onEdit = [this, alive](const QUuid& id, const QString& text) {
        if (alive) saveSceneNotes(id, text);
    };
    QObject::connect(&scenes_, &SceneStore::changed, &scenes_, [this, alive] {
        if (alive) scenesChanged();
    });
}

bool MeetingControl::promptAllowed() const {
    return settings_.meetingPromptOn() && !settings_.liveCaptionsOn() && !host_.isRecording();
}

void MeetingControl::saveSceneNotes(const QUuid& sceneID, const QString& text) {
    auto scene = scenes_.scene(sceneID);
    if (!scene) return;
    scene->notes = text.isEmpty() ? std::nullopt : std::optional(text);
    scenes_.update(*scene);
}

void MeetingControl::sceneApplied(const StageScene& scene) {
    notes_.sceneApplied(notesScene(scene));
}

void MeetingControl::scenesChanged() {
    QList<NotesScene> scenes;
    for (const StageScene& scene : scenes_.scenes())
        scenes << notesScene(scene);
    notes_.scenesChanged(scenes);
}

} // namespace vx
