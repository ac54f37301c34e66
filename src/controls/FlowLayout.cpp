#include "controls/FlowLayout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {

FlowLayout::FlowLayout(double spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

QSizeF FlowLayout::measure(const std::vector<QSizeF>& sizes, double spacing, std::optional<double> width) {
    const double maxW = width.value_or(std::numeric_limits<double>::infinity());
    double x = 0, row = 0, used = 0, finished = 0;
    for (const QSizeF& s : sizes) {
        if (x > 0 && x + s.width() > maxW) {
            finished += row + spacing;
            x = 0;
            row = 0;
        }
        used = std::max(used, x + s.width());
        row = std::max(row, s.height());
        x += s.width() + spacing;
    }
    return {width.value_or(used), finished + row};
}

std::vector<QRectF> FlowLayout::place(const std::vector<QSizeF>& sizes, double spacing, const QRectF& bounds,
                                      std::optional<double> rowSpacing) {
    std::vector<QRectF> frames;
    frames.reserve(sizes.size());
    double x = bounds.left(), y = bounds.top(), row = 0;
    for (const QSizeF& s : sizes) {
        if (x > bounds.left() && x + s.width() > bounds.right()) {
            y += row + rowSpacing.value_or(spacing);
            x = bounds.left();
            row = 0;
        }
        frames.emplace_back(QPointF(x, y), s);
        x += s.width() + spacing;
        row = std::max(row, s.height());
    }
    return frames;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
    invalidate();
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

std::vector<QSizeF> FlowLayout::itemSizes() const {
    std::vector<QSizeF> sizes;
    for (const QLayoutItem* item : items_)
        if (!item->isEmpty()) sizes.emplace_back(item->sizeHint());
    return sizes;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    return int(std::ceil(measure(itemSizes(), spacing_, double(width - m.left() - m.right())).height())) +
           m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins m = contentsMargins();
    const QSizeF s = measure(itemSizes(), spacing_, std::nullopt);
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height()))).grownBy(m);
}

QSize FlowLayout::minimumSize() const {
    // An item wider than the space it gets overflows its own row; it never widens what holds it.
    return QSize(0, 0).grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRectF inner = QRectF(rect).marginsRemoved(contentsMargins().toMarginsF());
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty()) shown.push_back(item);
    const std::vector<QRectF> frames = place(itemSizes(), spacing_, inner);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(frames[i].toRect());
}

} // namespace vx
