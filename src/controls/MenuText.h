#pragma once
#include <QString>

namespace vx {

// A name from another program or the presenter as a menu item's text: "&" stays an ampersand
// instead of marking a keyboard shortcut.
inline QString menuText(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu item's title kept to a width a menu can show: more than 60 characters become the first 57
// followed by "...". A character written as two halves (a surrogate pair) is never split.
inline QString cutMenuTitle(const QString& title) {
    if (title.size() <= 60) return title;
    const qsizetype keep = title[56].isHighSurrogate() ? 56 : 57;
    return title.left(keep) + QStringLiteral("...");
}

} // namespace vx
