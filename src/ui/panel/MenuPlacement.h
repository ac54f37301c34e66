#pragma once
#include <QMenu>
#include <QWidget>

namespace vx {

// Opens `menu` under `anchor` with their trailing edges lined up, so the menu of a control at the
// panel's trailing edge opens over the panel; the menu is deleted when it closes.
inline void popUpUnder(QMenu* menu, QWidget* anchor) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int x = anchor->isRightToLeft() ? 0 : anchor->width() - menu->sizeHint().width();
    menu->popup(anchor->mapToGlobal(QPoint(x, anchor->height())));
}

} // namespace vx
