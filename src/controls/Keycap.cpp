#include "controls/Keycap.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Typography.h"
#include "model/KeyCombo.h"

#include <QPainter>

namespace vx {

namespace {
constexpr double kPadX = 6, kPadY = 2.5, kRadius = 5;
}

Keycap::Keycap(const QString& text, QWidget* parent) : QWidget(parent) {
    AccessibleControl::install();
    setFont(uiFont(10.5, QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setText(text);
}

void Keycap::setText(const QString& text) {
    text_ = text;
    setAccessibleName(KeyCombo::spokenText(text));
    updateGeometry();
    update();
}

QSize Keycap::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(text_) + 2 * kPadX)), int(std::ceil(fm.height() + 2 * kPadY))};
}

void Keycap::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const auto& ink = Palette::primaryInk();
    paintCard(p, rect(), kRadius, ink.in(this, 0.10), ink.in(this, 0.14));
    p.setPen(ink.in(this, 0.85));
    p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
}

} // namespace vx
