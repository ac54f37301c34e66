#pragma once
#include <QList>
#include <QPointF>
#include <cmath>
#include <cstdint>
#include <numbers>

// Generated pen strokes: straight runs through corners, arcs, and a repeatable wobble.
namespace vx::fixtures {

using Points = QList<QPointF>;

inline QPointF polar(double degrees, double radius = 1) {
    const double r = degrees * std::numbers::pi / 180;
    return {radius * std::cos(r), radius * std::sin(r)};
}

// A pen moving through the corners in order, one sample every `step`.
inline Points through(const Points& corners, double step = 0.004) {
    Points out;
    if (corners.isEmpty()) return out;
    out.append(corners.first());
    for (qsizetype i = 1; i < corners.size(); ++i) {
        const QPointF a = corners[i - 1], b = corners[i];
        const int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()) / step)));
        for (int k = 1; k <= n; ++k)
            out.append(a + (b - a) * (double(k) / n));
    }
    return out;
}

// An elliptic arc: centre, semi-axes, tilt, starting angle and sweep in degrees.
inline Points arc(QPointF centre, double rx, double ry, double tiltDeg, double fromDeg, double sweepDeg,
                  int samples = 120) {
    Points out;
    const QPointF u = polar(tiltDeg), v = polar(tiltDeg + 90);
    for (int k = 0; k <= samples; ++k) {
        const QPointF p = polar(fromDeg + sweepDeg * k / samples);
        out.append(centre + rx * p.x() * u + ry * p.y() * v);
    }
    return out;
}

// A small repeatable hand tremor of the given amplitude.
inline Points wobble(Points points, double amplitude, std::uint32_t seed = 7) {
    for (QPointF& p : points) {
        seed = seed * 1664525u + 1013904223u;
        const double a = (double(seed >> 8) / double(1u << 24)) * 2 - 1;
        seed = seed * 1664525u + 1013904223u;
        const double b = (double(seed >> 8) / double(1u << 24)) * 2 - 1;
        p += QPointF(a, b) * amplitude;
    }
    return points;
}

inline Points reversed(Points points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// Corners of a regular polygon-like outline, rotated by tiltDeg about centre.
inline Points rectangle(QPointF centre, double w, double h, double tiltDeg) {
    const QPointF u = polar(tiltDeg), v = polar(tiltDeg + 90);
    return {centre - w / 2 * u - h / 2 * v, centre + w / 2 * u - h / 2 * v, centre + w / 2 * u + h / 2 * v,
            centre - w / 2 * u + h / 2 * v};
}

// A closed outline drawn from the first corner, running a little past it as hands do.
inline Points closedStroke(Points corners, double overshoot = 0.15) {
    const QPointF first = corners.first(), second = corners[1];
    corners.append(first);
    corners.append(first + (second - first) * overshoot);
    return through(corners);
}

// An arrow drawn tail, tip, one barb, back to the tip, the other barb.
inline Points arrowStroke(QPointF tail, QPointF tip, double barb, double spreadDeg = 150,
                          bool bothSides = true) {
    const double along = std::atan2(tip.y() - tail.y(), tip.x() - tail.x()) * 180 / std::numbers::pi;
    const QPointF b1 = tip + polar(along + spreadDeg, barb);
    const QPointF b2 = tip + polar(along + (bothSides ? -spreadDeg : spreadDeg + 20), barb);
    return through({tail, tip, b1, tip, b2});
}

} // namespace vx::fixtures
