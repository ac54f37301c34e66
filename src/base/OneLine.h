#pragma once
#include <QString>

namespace vx {

// Text that must stay on one line (names and titles the presenter types or pastes): each C0 control
// character (tab and line breaks included), DEL and the line and paragraph separators become a
// space, so nothing draws as a box or breaks the line. Nothing is trimmed.
QString oneLine(QString text);

} // namespace vx
