#pragma once
#include <QMenu>
#include <QWidget>

namespace vx {

// Which edges of a menu and its anchor line up.
enum class MenuEdge { leading, trailing };

// Opens `menu` under `anchor` without waiting for it to close; the menu is deleted when it closes.
// Trailing: the menu of a control at the panel's trailing edge opens over the panel.
inline void popUpUnder(QMenu* menu, QWidget* anchor, MenuEdge edge) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int x = edge == MenuEdge::trailing && !anchor->isRightToLeft()
                      ? anchor->width() - menu->sizeHint().width()
                      : 0;
    menu->popup(anchor->mapToGlobal(QPoint(x, anchor->height())));
}

} // namespace vx
