// Following the pointer: the captured cursor, the on-screen spotlight, the stage's pointer
// effects and drawing.
#include "core/AppModel.h"

#include "platform/KeyPositions.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"

namespace vx {

namespace {

// The right and bottom edges belong to what lies next to the rectangle.
bool holds(const QRectF& r, QPointF p) {
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

constexpr int kShortcutModifiers =
    ModifierBit::shift | ModifierBit::control | ModifierBit::option | ModifierBit::command;

} // namespace

void AppModel::trackPointer() {
    if (!current_ || !platform_.pointer) return;
    // One read of the server: position, modifiers and the window under the pointer.
    const auto state = platform_.pointer->query();
    if (!state) return;
    // Window-list coordinates, like sourceRect: no flip on this desktop.
    const QPointF p = state->position;
    const bool free = !state->overOwnWindow;
    const bool overSource = free && sourceRect && holds(*sourceRect, p);

    bool over = overSource;
    bool cursor = free;
    if (const auto* w = current_->window()) {
        cursor = overSource && !veiled && !siteHidden && isSourceFocused(w->windowID);
        over = cursor;
    }
    engine_->showCursor(cursor);
    placeSpotlightOverlay(over ? std::optional<QPointF>(p) : std::nullopt);

    if (!pointerEffectsOn() || !sourceRect || sourceRect->width() <= 0 || sourceRect->height() <= 0 ||
        !stageView_)
        return;
    StageView& view = *stageView_;
    std::optional<QPointF> relative;
    if (over)
        relative = QPointF((p.x() - sourceRect->left()) / sourceRect->width(),
                           (p.y() - sourceRect->top()) / sourceRect->height());
    // The spotlight and the zoom are redrawn only when the pointer really moved on the picture.
    if (view.pointer != relative) {
        view.pointer = relative;
        view.updateSpotlight(false);
        if (view.zoomOn) view.updateZoom(false, 0.25);
    }
    const bool controlAlone = (state->modifiers & kShortcutModifiers) == ModifierBit::control;
    // Any other modifier with Control moves the pointer without drawing and ends the stroke.
    const bool drawing = settings_->drawOn() && controlAlone && view.hasPicture();
    stageInk().draw(drawing ? view.pointer : std::nullopt);
}

} // namespace vx
