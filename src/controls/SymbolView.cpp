#include "controls/SymbolView.h"

#include "controls/Palette.h"
#include "controls/SymbolIcon.h"

#include <QPainter>
#include <cmath>

namespace vx {

SymbolView::SymbolView(const QString& symbol, double points, const AdaptiveColor& ink, double opacity,
                       QWidget* parent)
    : QWidget(parent), symbol_(symbol), points_(points), ink_(&ink), opacity_(opacity) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const {
    const int side = int(std::ceil(SymbolIcon::side(points_)));
    return {side, side};
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(p, QRectF(rect()), symbol_, ink_->in(this, opacity_));
}

} // namespace vx
