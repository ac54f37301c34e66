#include "WindowSurface.h"

#include "Palette.h"

#include <QPainter>

namespace vx {

void WindowSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Palette::windowBackground().in(this));
}

} // namespace vx
