#pragma once

class QWidget;

namespace vx {

// Gives the desktop controls inside `target` (fields, lists, check boxes, push buttons) the
// palette's colours of the appearance `source` draws in.
void useControlPalette(QWidget* target, const QWidget* source);

} // namespace vx
