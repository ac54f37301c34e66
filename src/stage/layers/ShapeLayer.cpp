#include "stage/layers/ShapeLayer.h"

#include <QPainter>
#include <QRadialGradient>
#include <optional>
#include <algorithm>
#include <cmath>
#include <vector>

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

namespace {

// The centre and radius of a path made by one addEllipse of a circle, else nothing.
std::optional<std::pair<QPointF, double>> loneCircle(const QPainterPath& path) {
    if (path.elementCount() != 13 || !path.elementAt(0).isMoveTo()) return std::nullopt;
    for (int i = 1; i < 13; ++i)
        if (path.elementAt(i).type != (i % 3 == 1 ? QPainterPath::CurveToElement
                                                   : QPainterPath::CurveToDataElement))
            return std::nullopt;
    const QRectF box = path.controlPointRect();
    const double r = box.width() / 2;
    if (r <= 0 || std::abs(box.height() - box.width()) > 1e-6 * box.width()) return std::nullopt;
    const QPointF c = box.center();
    for (int i = 0; i < 13; i += 3) {
        const QPointF e = path.elementAt(i);
        if (std::abs(std::hypot(e.x() - c.x(), e.y() - c.y()) - r) > 1e-3 * r) return std::nullopt;
    }
    return std::pair{c, r};
}

// e^-x I0(x), the modified Bessel function of order 0 without its growth.
double besselI0Scaled(double x) {
    if (x < 15) {
        double term = 1, sum = 1;
        const double q = x * x / 4;
        for (int k = 1; k < 64 && term > 1e-12 * sum; ++k) {
            term *= q / (double(k) * k);
            sum += term;
        }
        return sum * std::exp(-x);
    }
    return (1 + 1 / (8 * x) + 9 / (128 * x * x)) / std::sqrt(2 * M_PI * x);
}

// The share of a round Gaussian of deviation `s`, centred `r` from the origin, that falls between
// the radii `from` and `to`: the blur of a filled ring, exact however small the ring is.
double ringShare(double r, double from, double to, double s) {
    const double lo = std::max({from, r - 6 * s, 0.0}), hi = std::min(to, r + 6 * s);
    if (hi <= lo) return 0;
    auto density = [&](double rho) {
        return rho / (s * s) * std::exp(-(r - rho) * (r - rho) / (2 * s * s)) * besselI0Scaled(r * rho / (s * s));
    };
    constexpr int n = 24; // Simpson's rule, even
    const double h = (hi - lo) / n;
    double sum = density(lo) + density(hi);
    for (int i = 1; i < n; ++i)
        sum += (i % 2 ? 4 : 2) * density(lo + i * h);
    return sum * h / 3;
}

} // namespace

bool ShapeLayer::paintRoundShadow(QPainter& painter, const LayerValues& values, const QTransform& device,
                                  double opacity, double deviation) const {
    auto colour = [&](LayerProperty p) { return std::get<QColor>(values[std::size_t(p)]); };
    auto number = [&](LayerProperty p) { return std::get<double>(values[std::size_t(p)]); };
    if (deviation < 0.5 || !sublayers().empty() || !contents().isNull() || mask() || masksToBounds() ||
        colour(LayerProperty::backgroundColor).alpha() > 0 || number(LayerProperty::borderWidth) > 0 ||
        number(LayerProperty::strokeEnd) < 1)
        return false;
    if (device.type() > QTransform::TxScale || std::abs(std::abs(device.m11()) - std::abs(device.m22())) > 1e-9)
        return false;
    const auto circle = loneCircle(std::get<QPainterPath>(values[std::size_t(LayerProperty::path)]));
    if (!circle) return false;
    // The circle's alpha across its edge, in device pixels: the fill inside, the stroke over it.
    const double k = std::abs(device.m11());
    const QPointF centre = device.map(circle->first);
    const double radius = circle->second * k;
    const double fill = colour(LayerProperty::fillColor).alphaF();
    const double width = number(LayerProperty::lineWidth) * k;
    const double stroke = width > 0 ? colour(LayerProperty::strokeColor).alphaF() : 0.0;
    struct Band {
        double from, to, alpha;
    };
    std::vector<Band> bands;
    const double strokeIn = stroke > 0 ? std::max(0.0, radius - width / 2) : radius;
    const double strokeOut = stroke > 0 ? radius + width / 2 : radius;
    if (fill > 0) bands.push_back({0, strokeIn, fill});
    if (stroke > 0) {
        bands.push_back({strokeIn, radius, stroke + fill * (1 - stroke)});
        bands.push_back({radius, strokeOut, stroke});
    }
    if (bands.empty()) return true; // nothing to cast a shadow
    auto blurred = [&](double r) {
        double a = 0;
        for (const Band& b : bands)
            a += b.alpha * ringShare(r, b.from, b.to, deviation);
        return std::clamp(a, 0.0, 1.0);
    };
    const double reach = 3.5 * deviation;
    const double inner = fill > 0 ? 0.0 : std::max(0.0, strokeIn - reach);
    const double outer = strokeOut + reach;
    QColor shade = colour(LayerProperty::shadowColor);
    // The blurred copies other shadows are made of lose about 8 % of their alpha to rounding in
    // their box passes; a circle's glow keeps to their look.
    const double shadeAlpha = 0.92 * shade.alphaF() * std::clamp(opacity, 0.0, 1.0);
    QRadialGradient gradient(centre, outer);
    const int steps = std::clamp(int(3 * (outer - inner) / deviation), 8, 96);
    for (int i = 0; i <= steps; ++i) {
        const double r = inner + (outer - inner) * i / steps;
        shade.setAlphaF(float(shadeAlpha * blurred(r)));
        // The last radius can come out a rounding step past `outer`; the gradient takes stops
        // within 0 to 1 only.
        gradient.setColorAt(std::min(r / outer, 1.0), shade);
    }
    if (inner > 0) {
        shade.setAlphaF(0);
        gradient.setColorAt(0, shade);
    }
    QPainterPath area;
    area.addEllipse(centre, outer, outer);
    if (inner > 0) area.addEllipse(centre, inner, inner);
    area.setFillRule(Qt::OddEvenFill);
    painter.save();
    painter.resetTransform();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(area, gradient);
    painter.restore();
    return true;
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
