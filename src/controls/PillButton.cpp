#include "controls/PillButton.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/SymbolIcon.h"
#include "controls/Typography.h"

#include <QPainter>

namespace vx {

namespace {
constexpr double kPadX = 10, kPadY = 5, kGap = 5, kPoints = 11.5;
}

PillButton::PillButton(const QString& title, const QString& symbol, const QString& help,
                       std::function<void()> action, QWidget* parent)
    : PlainButton(parent), symbol_(symbol) {
    setFont(uiFont(kPoints, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setTitle(title);
    if (!help.isEmpty()) {
        setToolTip(help);
        setAccessibleDescription(help);
    }
    if (action) connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void PillButton::setTitle(const QString& title) {
    // Kept out of QAbstractButton's text, which would turn an "&" into a keyboard shortcut.
    title_ = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void PillButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    updateGeometry();
    update();
}

QSize PillButton::sizeHint() const {
    const QFontMetricsF fm(font());
    const double icon = symbol_.isEmpty() ? 0 : SymbolIcon::side(kPoints) + kGap;
    return {int(std::ceil(2 * kPadX + icon + fm.horizontalAdvance(title_))),
            int(std::ceil(2 * kPadY + std::max(fm.height(), SymbolIcon::side(kPoints))))};
}

void PillButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCard(p, r, r.height() / 2, (hovering() ? Palette::hoverFill() : Palette::cardFill()).in(this),
              Palette::hairline().in(this));
    const QColor ink = Palette::primaryInk().in(this, 0.85);
    const QFontMetricsF fm(font());
    const double side = SymbolIcon::side(kPoints);
    const double contentWidth = (symbol_.isEmpty() ? 0 : side + kGap) + fm.horizontalAdvance(title_);
    double x = r.center().x() - contentWidth / 2;
    if (!symbol_.isEmpty()) {
        SymbolIcon::paint(p, QRectF(x, r.center().y() - side / 2, side, side), symbol_, ink);
        x += side + kGap;
    }
    p.setPen(ink);
    p.drawText(QRectF(x, r.top(), r.right() - x, r.height()), Qt::AlignLeft | Qt::AlignVCenter, title_);
    paintFocusRing(p, capsule(r.adjusted(1, 1, -1, -1)));
}

} // namespace vx
