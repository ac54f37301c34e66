#include "stage/layers/ShapeLayer.h"

#include <QPainter>

namespace vx {

ShapeLayer::Ptr ShapeLayer::make() {
    return Ptr(new ShapeLayer());
}

void ShapeLayer::setFillRule(Qt::FillRule rule) {
    assign(fillRule_, rule);
}

void ShapeLayer::setLineCap(Qt::PenCapStyle cap) {
    assign(cap_, cap);
}

void ShapeLayer::setLineJoin(Qt::PenJoinStyle join) {
    assign(join_, join);
}

QPainterPath ShapeLayer::presentedPath(const LayerValues& values) const {
    QPainterPath p = std::get<QPainterPath>(values[std::size_t(LayerProperty::path)]);
    p.setFillRule(fillRule_);
    return p;
}

void ShapeLayer::drawContent(QPainter& painter, const LayerValues& values) const {
    const QPainterPath path = presentedPath(values);
    if (path.isEmpty()) return;
    auto colour = [&](LayerProperty p) { return std::get<QColor>(values[std::size_t(p)]); };
    const QColor fill = colour(LayerProperty::fillColor);
    const QColor stroke = colour(LayerProperty::strokeColor);
    const double width = std::get<double>(values[std::size_t(LayerProperty::lineWidth)]);
    const double end = std::clamp(std::get<double>(values[std::size_t(LayerProperty::strokeEnd)]), 0.0, 1.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (fill.alpha() > 0) painter.fillPath(path, fill);
    if (stroke.alpha() > 0 && width > 0 && end > 0) {
        QPen pen(stroke, width, Qt::SolidLine, cap_, join_);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen);
        if (end >= 1.0) {
            painter.drawPath(path);
        } else {
            // The first `end` of the path's length.
            QPainterPath part;
            const int steps = std::max(2, int(path.length() / 2.0));
            const int shown = int(std::ceil(steps * end));
            part.moveTo(path.pointAtPercent(0));
            for (int i = 1; i <= shown; ++i)
                part.lineTo(path.pointAtPercent(std::min(end, double(i) / steps)));
            painter.drawPath(part);
        }
    }
}

} // namespace vx
