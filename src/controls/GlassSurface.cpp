#include "controls/GlassSurface.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/WindowSurface.h"

#include <QPainter>

namespace vx {

namespace {
constexpr double kTint = 0.9;
} // namespace

GlassSurface::GlassSurface(double cornerRadius, bool clear, bool flat, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius), clear_(clear), flat_(flat) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (flat_) Palette::setAppearanceOverride(this, Appearance::dark);
}

QPainterPath GlassSurface::outline() const {
    return roundedRect(QRectF(rect()), cornerRadius_);
}

void GlassSurface::paintEvent(QPaintEvent*) {
    // Standard widgets on the card (buttons, labels) take their colours from the appearance the
    // card draws in.
    const QPalette pal = WindowSurface::systemPalette(Palette::appearanceOf(this));
    if (pal != palette()) setPalette(pal);
    QPainter p(this);
    const QColor fill = flat_ ? sRGBColor(0.16, 0.16, 0.16) : Palette::windowBackground().in(this, kTint);
    paintCard(p, QRectF(rect()), cornerRadius_, fill, QColor::fromRgbF(1, 1, 1, 0.12f));
}

} // namespace vx
