#pragma once
#include <QMenu>
#include <QStringList>

namespace vx::test {

// A menu's items as the presenter reads them: "-" for a divider, "✓" before an item that carries
// a symbol (the check mark of the active choice).
inline QStringList menuItems(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : (a->icon().isNull() ? QString() : QStringLiteral("✓")) + a->text());
    return out;
}

// The item with that title, searched through the submenus too; null when there is none.
inline QAction* menuItem(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions()) {
        if (a->text() == title) return a;
        if (a->menu())
            if (QAction* inner = menuItem(*a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace vx::test
