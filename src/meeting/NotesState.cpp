#include "meeting/NotesState.h"

namespace vx {

namespace {
template <typename T, typename Signal>
void assign(NotesState* state, T& field, const T& value, Signal signal) {
    if (field == value) return;
    field = value;
    Q_EMIT(state->*signal)();
}
} // namespace

void NotesState::setSceneID(const std::optional<QUuid>& id) {
    assign(this, sceneID_, id, &NotesState::sceneIDChanged);
}

void NotesState::setSceneName(const QString& name) {
    assign(this, sceneName_, name, &NotesState::sceneNameChanged);
}

void NotesState::setText(const QString& text) {
    assign(this, text_, text, &NotesState::textChanged);
}

void NotesState::setSceneGone(bool gone) {
    assign(this, sceneGone_, gone, &NotesState::sceneGoneChanged);
}

} // namespace vx
