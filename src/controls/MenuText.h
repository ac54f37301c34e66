#pragma once
#include <QString>

namespace vx {

// A name from another program or the presenter as a menu item's text: "&" stays an ampersand
// instead of marking a keyboard shortcut.
inline QString menuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace vx
