#include "ui/welcome/CapsuleButton.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"
#include "ui/welcome/HeroParts.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace vx {

namespace {
constexpr double kTextPoints = 13, kImage = 16, kImageSpacing = 7;
}

CapsuleButton::CapsuleButton(const QString& text, QMarginsF padding, QWidget* parent)
    : PlainButton(parent), padding_(padding) {
    setText(text);
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CapsuleButton::setProminent(bool prominent) {
    if (prominent == prominent_) return;
    prominent_ = prominent;
    update();
}

void CapsuleButton::setImage(const QIcon& icon, const QString& fallbackSymbol) {
    icon_ = icon;
    symbol_ = icon.isNull() ? fallbackSymbol : QString();
    updateGeometry();
}

double CapsuleButton::textSpace() const {
    return std::min(maxText_, textWidth(text(), kTextPoints, QFont::DemiBold));
}

QSize CapsuleButton::sizeHint() const {
    const double image = hasImage() ? kImage + kImageSpacing : 0;
    const double height = std::max(lineHeight(kTextPoints, QFont::DemiBold), hasImage() ? kImage : 0.0);
    return QSizeF(std::ceil(padding_.left() + image + textSpace() + padding_.right()),
                  std::ceil(padding_.top() + height + padding_.bottom()))
        .toSize();
}

void CapsuleButton::changeEvent(QEvent* e) {
    PlainButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) update();
}

void CapsuleButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    const bool lit = prominent_ && isEnabled();
    if (lit)
        fillPath(p, capsule(r), Palette::brandGradient(r));
    else
        paintCard(p, r, r.height() / 2, Palette::cardFill().in(this), Palette::hairline().in(this));
    if (hovering() && isEnabled()) fillPath(p, capsule(r), QColor::fromRgbF(1, 1, 1, lit ? 0.12f : 0.0f));
    const QColor ink = lit ? Palette::onBrand() : Palette::primaryInk().in(this, isEnabled() ? 1.0 : 0.5);

    const double image = hasImage() ? kImage + kImageSpacing : 0;
    double x = r.center().x() - (image + textSpace()) / 2;
    const double y = r.center().y();
    if (!icon_.isNull())
        icon_.paint(&p, QRectF(x, y - kImage / 2, kImage, kImage).toRect());
    else if (!symbol_.isEmpty())
        symbolAt(p, symbol_, 12, x + (kImage - SymbolIcon::side(12)) / 2, y, ink);
    x += image;
    const QFont font = uiFont(kTextPoints, QFont::DemiBold);
    p.setFont(font);
    p.setPen(ink);
    const QString shown = QFontMetricsF(font).elidedText(text(), Qt::ElideRight, textSpace() + 1);
    p.drawText(QRectF(x, r.top(), textSpace() + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    paintFocusRing(p, capsule(r));
}

} // namespace vx
