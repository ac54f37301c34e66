#include "Painting.h"

#include "SymbolIcon.h"

#include <QPainter>
#include <QPainterPathStroker>

namespace vx {

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect) { return roundedRect(rect, std::min(rect.width(), rect.height()) / 2); }

void paintCard(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
               double lineWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedRect(rect, radius));
    if (border.alpha() > 0 && lineWidth > 0) {
        const double h = lineWidth / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(border, lineWidth));
        p.drawPath(roundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    }
    p.restore();
}

void paintShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset) {
    if (color.alpha() == 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QPainterPath moved = shape.translated(offset);
    // A few widening layers approximate the blur; their alphas add up to the shadow's.
    constexpr int layers = 3;
    for (int i = layers; i >= 1; --i) {
        QPainterPathStroker stroker;
        stroker.setWidth(2 * radius * i / layers);
        QColor c = color;
        c.setAlphaF(color.alphaF() / layers);
        p.setBrush(c);
        p.drawPath(radius > 0 ? (stroker.createStroke(moved) + moved).simplified() : moved);
    }
    p.restore();
}

void paintChevron(QPainter& p, QPointF centre, double side, double degrees, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(centre);
    p.rotate(degrees);
    SymbolIcon::paint(p, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("chevron.right"), color);
    p.restore();
}

} // namespace vx
