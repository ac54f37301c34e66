#include "stage/ink/ShapeTidier.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::ShapeTidier {

using namespace limits;

namespace {

constexpr double kPi = std::numbers::pi;

double rad(double degrees) {
    return degrees * kPi / 180.0;
}
double deg(double radians) {
    return radians * 180.0 / kPi;
}

double length(QPointF v) {
    return std::hypot(v.x(), v.y());
}
double dist(QPointF a, QPointF b) {
    return length(b - a);
}
QPointF direction(double radians) {
    return {std::cos(radians), std::sin(radians)};
}
double cross(QPointF u, QPointF v) {
    return u.x() * v.y() - u.y() * v.x();
}
double dot(QPointF u, QPointF v) {
    return u.x() * v.x() + u.y() * v.y();
}

QPointF mean(const Points& points, qsizetype from, qsizetype to) {
    QPointF sum;
    for (qsizetype i = from; i <= to; ++i)
        sum += points[i];
    return sum / double(to - from + 1);
}

// Index of the point nearest to `to` among [from, end); the first of equal distances.
qsizetype nearestIndex(const Points& points, qsizetype from, QPointF to) {
    qsizetype best = from;
    for (qsizetype i = from + 1; i < points.size(); ++i)
        if (dist(points[i], to) < dist(points[best], to)) best = i;
    return best;
}

double distanceToClosedPolygon(QPointF p, const Points& vertices) {
    double best = std::numeric_limits<double>::infinity();
    for (qsizetype i = 0; i < vertices.size(); ++i)
        best = std::min(best, distanceToSegment(p, vertices[i], vertices[(i + 1) % vertices.size()]));
    return best;
}

// The diagonal of a stroke worth tidying: enough points, not all in one place.
std::optional<double> strokeSize(const Points& stroke) {
    if (stroke.size() < kMinStrokePoints) return std::nullopt;
    const QRectF box = boundingBox(stroke);
    const double diag = std::hypot(box.width(), box.height());
    return diag > 0 ? std::optional(diag) : std::nullopt;
}

Points reversed(Points points) {
    std::reverse(points.begin(), points.end());
    return points;
}

} // namespace

QRectF boundingBox(const Points& points) {
    if (points.isEmpty()) return {};
    double x0 = points[0].x(), x1 = x0, y0 = points[0].y(), y1 = y0;
    for (const QPointF& p : points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

double diagonal(const Points& points) {
    const QRectF box = boundingBox(points);
    return std::hypot(box.width(), box.height());
}

double pathLength(const Points& points) {
    double sum = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        sum += dist(points[i - 1], points[i]);
    return sum;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
    const QPointF ab = b - a;
    const double lengthSquared = dot(ab, ab);
    if (lengthSquared == 0) return dist(p, a);
    const double t = std::clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0);
    return dist(p, a + t * ab);
}

double angleBetween(QPointF u, QPointF v) {
    const double lu = length(u), lv = length(v);
    if (lu == 0 || lv == 0) return 0;
    return deg(std::acos(std::clamp(dot(u, v) / (lu * lv), -1.0, 1.0)));
}

double snapAngle(double radians) {
    const double step = rad(kSnapStepDeg);
    const double snapped = std::round(radians / step) * step; // half away from zero
    return std::abs(radians - snapped) < rad(kSnapWithinDeg) ? snapped : radians;
}

double signedArea(const Points& polygon) {
    double sum = 0;
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        const QPointF& p = polygon[i];
        const QPointF& q = polygon[(i + 1) % polygon.size()];
        sum += p.x() * q.y() - p.y() * q.x();
    }
    return sum / 2;
}

Points resample(const Points& points, int n) {
    const QPointF first = points.isEmpty() ? QPointF() : points.first();
    if (points.size() < 2 || n < 2) return Points(std::max(n, 1), first);
    const double interval = pathLength(points) / (n - 1);
    if (interval == 0) return Points(n, first);

    Points out{first};
    out.reserve(n);
    double accumulated = 0;
    for (qsizetype i = 1; i < points.size() && out.size() < n - 1; ++i) {
        const QPointF p = points[i - 1], c = points[i];
        const double e = dist(p, c);
        if (e > 0 && accumulated + e >= interval) {
            out.append(p + ((interval - accumulated) / e) * (c - p));
            for (double f = dist(out.last(), c); out.size() < n - 1 && f > 0 && f >= interval;
                 f = dist(out.last(), c))
                out.append(out.last() + (interval / f) * (c - out.last()));
            accumulated = dist(out.last(), c);
        } else {
            accumulated += e;
        }
    }
    while (out.size() < n)
        out.append(points.last());
    out[n - 1] = points.last();
    return out;
}

Points simplify(const Points& points, double epsilon) {
    if (points.size() < 3) return points;
    qsizetype farthest = 0;
    double farthestDistance = -1;
    for (qsizetype i = 1; i + 1 < points.size(); ++i) {
        const double d = distanceToSegment(points[i], points.first(), points.last());
        if (d > farthestDistance) {
            farthestDistance = d;
            farthest = i;
        }
    }
    if (farthestDistance <= epsilon) return {points.first(), points.last()};
    Points left = simplify(points.mid(0, farthest + 1), epsilon);
    const Points right = simplify(points.mid(farthest), epsilon);
    left.append(right.mid(1));
    return left;
}

std::optional<Points> splitArrow(const Points& points, double diag) {
    if (points.isEmpty()) return std::nullopt;
    QList<double> reach;
    reach.reserve(points.size());
    for (const QPointF& p : points)
        reach.append(dist(points.first(), p));
    const double threshold = *std::max_element(reach.begin(), reach.end()) - kTipBand * diag;

    const auto runStart = std::find_if(reach.begin(), reach.end(), [&](double d) { return d > threshold; });
    if (runStart == reach.end()) return std::nullopt;
    qsizetype tip = runStart - reach.begin();
    for (qsizetype i = tip + 1; i < reach.size() && reach[i] > threshold; ++i)
        if (reach[i] > reach[tip]) tip = i;
    if (tip == 0 || tip == points.size() - 1) return std::nullopt;

    Points shaft = points.mid(0, tip + 1);
    for (qsizetype i = 1; i < tip; ++i)
        shaft[i] = mean(points, std::max<qsizetype>(0, i - kShaftSmoothReach),
                        std::min<qsizetype>(i + kShaftSmoothReach, tip));

    const Points head = points.mid(tip);
    double extent = 0;
    for (const QPointF& p : head)
        extent = std::max(extent, dist(points[tip], p));

    Points outline = simplify(shaft, kOutlineTolerance * diag);
    outline.append(
        simplify(head, std::min(kHeadToleranceOfExtent * extent, kOutlineTolerance * diag)).mid(1));
    return outline;
}

Neat makeArrow(QPointF from, QPointF to, double smallestHead) {
    const double shaft = dist(from, to);
    const double alpha = snapAngle(std::atan2(to.y() - from.y(), to.x() - from.x()));
    const double head = std::min(kHeadMaxOfShaft * shaft, std::max(smallestHead, kHeadMinOfShaft * shaft));
    const QPointF tip = from + shaft * direction(alpha);
    const double spread = rad(kBarbSpreadDeg);
    return {{from, tip, tip + head * direction(alpha + spread), tip, tip + head * direction(alpha - spread)},
            false};
}

std::optional<Neat> oneStrokeArrow(const Points& outline) {
    const qsizetype n = outline.size();
    if (n < 3 || n > 5) return std::nullopt;
    const QPointF tail = outline[0], tip = outline[1];
    const double shaft = dist(tail, tip);
    if (!(shaft > 0)) return std::nullopt;
    for (qsizetype i = 1; i + 1 < n; ++i)
        if (!(dist(outline[i], outline[i + 1]) < kHeadSegmentMax * shaft)) return std::nullopt;

    Points barbs;
    if (n == 3) {
        barbs = {outline[2]};
    } else {
        const double close =
            std::max(kReturnToTipOfShaft * shaft, kReturnToTipOfBarb * dist(outline[2], tip));
        const bool backAt3 = dist(outline[3], tip) < close;
        if (n == 4)
            barbs = backAt3 ? Points{outline[2]} : Points{outline[2], outline[3]};
        else if (backAt3)
            barbs = {outline[2], outline[4]};
        else if (dist(outline[4], tip) < close)
            barbs = {outline[2], outline[3]};
        else
            return std::nullopt;
    }

    const QPointF along = tip - tail;
    double barbSum = 0;
    QList<double> sides;
    for (const QPointF& b : barbs) {
        const double barb = dist(b, tip);
        const double angle = angleBetween(tip - b, along);
        if (!(barb > kBarbMin * shaft && barb < kBarbMax * shaft)) return std::nullopt;
        if (!(angle > kBarbAngleMinDeg && angle < kBarbAngleMaxDeg)) return std::nullopt;
        barbSum += barb;
        sides.append(cross(along, b - tip));
    }
    if (sides.size() == 2 && !(sides[0] * sides[1] < 0)) return std::nullopt;
    return makeArrow(tail, tip, barbSum / barbs.size());
}

std::optional<Neat> straightLine(const Points& points) {
    if (points.size() < 2) return std::nullopt;
    const QPointF a = points.first(), b = points.last();
    const double chord = dist(a, b);
    if (!(chord > 0) || !(pathLength(points) < kLinePathOfChord * chord)) return std::nullopt;
    for (const QPointF& p : points)
        if (!(distanceToSegment(p, a, b) < kLineDeviationOfChord * chord)) return std::nullopt;
    const double alpha = snapAngle(std::atan2(b.y() - a.y(), b.x() - a.x()));
    return Neat{{a, a + chord * direction(alpha)}, false};
}

Points trimOvershoot(const Points& points, double diag) {
    if (points.isEmpty()) return points;
    const qsizetype nearest = nearestIndex(points, points.size() * kOvershootFromThirds / 3, points.first());
    if (dist(points[nearest], points.first()) < kPolygonGap * diag) return points.mid(0, nearest + 1);
    return points;
}

std::optional<Candidate> polygonCandidate(const Points& points, double diag) {
    if (points.isEmpty()) return std::nullopt;
    Points vertices = simplify(Points(points) << points.first(), kPolygonTolerance * diag);
    vertices.removeLast();

    for (bool removed = true; removed && vertices.size() >= 3;) {
        removed = false;
        for (qsizetype i = 0; i < vertices.size(); ++i) {
            const qsizetype count = vertices.size();
            const QPointF p = vertices[(i + count - 1) % count], v = vertices[i],
                          q = vertices[(i + 1) % count];
            const double before = dist(p, v), after = dist(v, q);
            if (before * after == 0 || angleBetween(v - p, q - v) < kCornerMinTurnDeg ||
                before < kCornerMinEdge * diag) {
                vertices.removeAt(i);
                removed = true;
                break;
            }
        }
    }
    if (vertices.size() != 3 && vertices.size() != 4) return std::nullopt;

    double sum = 0;
    for (const QPointF& p : points)
        sum += distanceToClosedPolygon(p, vertices);
    const double fit = sum / points.size();
    if (!(fit < kPolygonFit * diag)) return std::nullopt;

    Points shape = vertices.size() == 3 ? neatTriangle(vertices[0], vertices[1], vertices[2])
                                        : neatQuad({vertices[0], vertices[1], vertices[2], vertices[3]});
    return Candidate{{shape, true}, fit};
}

Points neatTriangle(QPointF t0, QPointF t1, QPointF t2) {
    const std::array<QPointF, 3> t{t0, t1, t2};
    const std::array<double, 3> sides{dist(t0, t1), dist(t1, t2), dist(t2, t0)};
    const double ratio =
        *std::max_element(sides.begin(), sides.end()) / *std::min_element(sides.begin(), sides.end());
    const bool nearlyEqual = ratio < kEquilateralRatio;

    for (int i = 0; i < 3; ++i) {
        const QPointF b1 = t[i], b2 = t[(i + 1) % 3], apex = t[(i + 2) % 3];
        const double beta = std::atan2(b2.y() - b1.y(), b2.x() - b1.x());
        if (!(std::abs(std::sin(beta)) < std::sin(rad(kLevelWithinDeg)))) continue;
        const QPointF mid = (b1 + b2) / 2;
        const double u = std::abs(b2.x() - b1.x()) / 2;
        const double x =
            nearlyEqual || std::abs(apex.x() - mid.x()) < kApexCentredOfHalfBase * u ? mid.x() : apex.x();
        const double rise = nearlyEqual ? std::sqrt(3.0) * u : std::abs(apex.y() - mid.y());
        const double y = apex.y() < mid.y() ? mid.y() - rise : mid.y() + rise;
        return {{mid.x() - u, mid.y()}, {mid.x() + u, mid.y()}, {x, y}};
    }

    if (nearlyEqual) {
        const QPointF c = (t0 + t1 + t2) / 3;
        const double radius = (dist(c, t0) + dist(c, t1) + dist(c, t2)) / 3;
        const double phi0 = std::atan2(t0.y() - c.y(), t0.x() - c.x());
        const double sense = signedArea({t0, t1, t2}) >= 0 ? 1 : -1;
        Points out;
        for (int k = 0; k < 3; ++k)
            out.append(c + radius * direction(phi0 + sense * k * rad(120)));
        return out;
    }
    return {t0, t1, t2};
}

Points neatQuad(const std::array<QPointF, 4>& q) {
    for (int i = 0; i < 4; ++i) {
        const QPointF p = q[(i + 3) % 4], v = q[i], n = q[(i + 1) % 4];
        if (dist(p, v) == 0 || dist(v, n) == 0 ||
            !(std::abs(angleBetween(v - p, n - v) - 90) < kRightAngleWithinDeg))
            return {q[0], q[1], q[2], q[3]};
    }
    const QPointF c = (q[0] + q[1] + q[2] + q[3]) / 4;

    double sines = 0, cosines = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF edge = q[(i + 1) % 4] - q[i];
        const double beta = std::atan2(edge.y(), edge.x());
        sines += length(edge) * std::sin(4 * beta);
        cosines += length(edge) * std::cos(4 * beta);
    }
    double rho = std::atan2(sines, cosines) / 4;
    if (std::abs(rho) < rad(kUprightWithinDeg)) rho = 0;

    const QPointF e1 = direction(rho), e2(-std::sin(rho), std::cos(rho));
    const auto extent = [&](QPointF axis) {
        std::array<double, 4> s;
        for (int i = 0; i < 4; ++i)
            s[i] = dot(q[i] - c, axis);
        std::sort(s.begin(), s.end());
        return (s[2] + s[3] - s[0] - s[1]) / 2;
    };
    double width = extent(e1), height = extent(e2);
    if (std::abs(width - height) < kSquareSideDiff * std::max(width, height))
        width = height = (width + height) / 2;

    const QPointF w = (width / 2) * e1, h = (height / 2) * e2;
    return {c - w - h, c + w - h, c + w + h, c - w + h};
}

std::optional<std::array<double, 5>> solveLinear(std::array<std::array<double, 5>, 5> m,
                                                 std::array<double, 5> r) {
    constexpr int n = 5;
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::abs(m[row][col]) > std::abs(m[pivot][col])) pivot = row;
        if (!(std::abs(m[pivot][col]) > kPivotMin)) return std::nullopt;
        std::swap(m[pivot], m[col]);
        std::swap(r[pivot], r[col]);
        for (int row = col + 1; row < n; ++row) {
            const double factor = m[row][col] / m[col][col];
            for (int k = col; k < n; ++k)
                m[row][k] -= factor * m[col][k];
            r[row] -= factor * r[col];
        }
    }
    std::array<double, 5> k{};
    for (int row = n - 1; row >= 0; --row) {
        double sum = r[row];
        for (int j = row + 1; j < n; ++j)
            sum -= m[row][j] * k[j];
        k[row] = sum / m[row][row];
    }
    return k;
}

std::optional<Candidate> ellipseCandidate(const Points& points) {
    if (points.isEmpty()) return std::nullopt;
    const QPointF m = mean(points, 0, points.size() - 1);
    double squares = 0;
    for (const QPointF& p : points)
        squares += dot(p - m, p - m);
    const double s = std::sqrt(squares / points.size());
    if (!(s > 0)) return std::nullopt;

    std::array<std::array<double, 5>, 5> mm{};
    std::array<double, 5> rr{};
    for (const QPointF& p : points) {
        const double x = (p.x() - m.x()) / s, y = (p.y() - m.y()) / s;
        const std::array<double, 5> f{x * x, x * y, y * y, x, y};
        for (int i = 0; i < 5; ++i) {
            rr[i] += f[i];
            for (int j = 0; j < 5; ++j)
                mm[i][j] += f[i] * f[j];
        }
    }
    const auto k = solveLinear(mm, rr);
    if (!k) return std::nullopt;
    const auto [A, B, C, D, E] = *k;

    const double delta = 4 * A * C - B * B;
    if (!(delta > 0)) return std::nullopt;
    const double x0 = (B * E - 2 * C * D) / delta, y0 = (B * D - 2 * A * E) / delta;
    const double level = 1 - (D * x0 + E * y0) / 2;
    const double R = (A + C) / 2, G = std::hypot((A - C) / 2, B / 2);
    if (!(level > 0) || !(R - G > 0)) return std::nullopt;

    const double snapLimit = std::sin(rad(kAxisSnapDeg));
    double theta = std::atan2(B, A - C) / 2;
    if (std::abs(std::sin(theta)) < snapLimit) theta = 0;
    if (std::abs(std::cos(theta)) < snapLimit) theta = kPi / 2;

    double a = s * std::sqrt(level / (R + G)), b = s * std::sqrt(level / (R - G));
    const QPointF centre = m + s * QPointF(x0, y0);
    const QPointF along = direction(theta), across(-std::sin(theta), std::cos(theta));

    double residual = 0;
    QList<double> angles;
    angles.reserve(points.size());
    for (const QPointF& p : points) {
        const QPointF d = p - centre;
        const double u = dot(d, along) / a, v = dot(d, across) / b;
        residual += std::abs(std::hypot(u, v) - 1);
        angles.append(deg(std::atan2(v, u)));
    }
    const double fit = residual / points.size();
    if (!(fit < kEllipseFit)) return std::nullopt;

    std::sort(angles.begin(), angles.end());
    double widestGap = angles.first() + 360 - angles.last();
    for (qsizetype i = 1; i < angles.size(); ++i)
        widestGap = std::max(widestGap, angles[i] - angles[i - 1]);
    if (!(widestGap < kCoverageGapDeg)) return std::nullopt;

    const double score = fit * (a + b) / 2;
    if (std::min(a, b) / std::max(a, b) > kCircleAxisRatio) a = b = (a + b) / 2;

    Points shape;
    shape.reserve(kEllipsePoints);
    for (int j = 0; j < kEllipsePoints; ++j) {
        const double phi = 2 * kPi * j / kEllipsePoints;
        shape.append(centre + a * std::cos(phi) * along + b * std::sin(phi) * across);
    }
    return Candidate{{shape, true}, score};
}

std::optional<Candidate> betterCandidate(std::optional<Candidate> chosen, std::optional<Candidate> next) {
    if (next && (!chosen || next->score < chosen->score)) return next;
    return chosen;
}

std::optional<Neat> tidy(const Points& stroke) {
    const auto size = strokeSize(stroke);
    if (!size) return std::nullopt;
    const double diag = *size;

    const Points fine = resample(stroke, kArrowSamples);
    for (const Points& way : {fine, reversed(fine)})
        if (const auto outline = splitArrow(way, diag))
            if (auto arrow = oneStrokeArrow(*outline)) return arrow;

    const Points coarse = resample(stroke, kShapeSamples);
    if (auto line = straightLine(coarse)) return line;

    const Points trimmed = trimOvershoot(coarse, diag);
    const double gap = dist(trimmed.first(), trimmed.last());
    std::optional<Candidate> best;
    if (gap < kPolygonGap * diag) best = polygonCandidate(resample(trimmed, kShapeSamples), diag);
    if (gap < kConicGap * diag)
        best = betterCandidate(std::move(best), ellipseCandidate(resample(trimmed, kShapeSamples)));
    if (!best) return std::nullopt;
    return best->neat;
}

std::optional<Vee> findVee(const Points& stroke) {
    const auto size = strokeSize(stroke);
    if (!size) return std::nullopt;
    const double diag = *size;
    const Points corners = simplify(resample(stroke, kShapeSamples), kVeeTolerance * diag);
    if (corners.size() != 3) return std::nullopt;
    const QPointF a = corners[0], v = corners[1], e = corners[2];
    const double arm1 = dist(v, a), arm2 = dist(v, e);
    if (!(arm1 > 0 && arm2 > 0) || !(std::min(arm1, arm2) / std::max(arm1, arm2) > kVeeArmRatio))
        return std::nullopt;
    const double turn = angleBetween(v - a, e - v);
    if (!(turn > kVeeTurnMinDeg && turn < kVeeTurnMaxDeg)) return std::nullopt;
    return Vee{v, {a, e}};
}

std::optional<Neat> arrowFromLine(const Points& points, bool closed, const std::array<QPointF, 2>& armEnds,
                                  QPointF apex) {
    if (closed || points.size() != 2) return std::nullopt;
    const double arm = (dist(armEnds[0], apex) + dist(armEnds[1], apex)) / 2;
    const bool firstIsTip = dist(points[0], apex) <= dist(points[1], apex);
    const QPointF tip = firstIsTip ? points[0] : points[1];
    const QPointF tail = firstIsTip ? points[1] : points[0];
    if (!(dist(tip, apex) < std::max(kVeeNearTipOfArm * arm, kVeeNearTipOfLine * dist(tip, tail))))
        return std::nullopt;
    const QPointF line = tip - tail, pointing = tip - (armEnds[0] + armEnds[1]) / 2;
    if (length(line) > 0 && length(pointing) > 0 && !(angleBetween(line, pointing) < kVeeAlongLineDeg))
        return std::nullopt;
    return makeArrow(tail, tip, arm);
}

} // namespace vx::ShapeTidier
