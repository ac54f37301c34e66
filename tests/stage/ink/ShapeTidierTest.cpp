#include "stage/ink/ShapeTidier.h"
#include "stage/ink/StrokeFixtures.h"

#include <gtest/gtest.h>

using namespace vx;
using namespace vx::fixtures;
namespace st = vx::ShapeTidier;

namespace {

enum class Kind { none, line, arrow, triangle, quad, ellipse, other };

Kind kindOf(const std::optional<st::Neat>& n) {
    if (!n) return Kind::none;
    if (!n->closed)
        return n->points.size() == 2 ? Kind::line : n->points.size() == 5 ? Kind::arrow : Kind::other;
    switch (n->points.size()) {
    case 3:
        return Kind::triangle;
    case 4:
        return Kind::quad;
    case st::limits::kEllipsePoints:
        return Kind::ellipse;
    default:
        return Kind::other;
    }
}

const char* name(Kind k) {
    static const char* names[] = {"none", "line", "arrow", "triangle", "quad", "ellipse", "other"};
    return names[int(k)];
}

double len(QPointF v) {
    return std::hypot(v.x(), v.y());
}
double directionDeg(QPointF from, QPointF to) {
    return std::atan2(to.y() - from.y(), to.x() - from.x()) * 180 / std::numbers::pi;
}
double turnDeg(QPointF p, QPointF v, QPointF q) {
    return st::angleBetween(v - p, q - v);
}

void expectNear(QPointF a, QPointF b, double tol = 1e-9) {
    EXPECT_NEAR(a.x(), b.x(), tol);
    EXPECT_NEAR(a.y(), b.y(), tol);
}

const QPointF kCentre(0.5, 0.5);

struct Case {
    const char* label;
    Points stroke;
    Kind expected;
};

} // namespace

TEST(ShapeTidier, RecognisesEachShapeAndRejectsWhatItShouldNot) {
    const QPointF tail(0.2, 0.6), tip(0.7, 0.6);
    const Case cases[] = {
        {"three points", {{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.1}}, Kind::none},
        {"all points coincide", Points(20, QPointF(0.4, 0.4)), Kind::none},
        {"scribble",
         wobble(through({{0.2, 0.2},
                         {0.5, 0.6},
                         {0.3, 0.7},
                         {0.6, 0.25},
                         {0.25, 0.45},
                         {0.7, 0.5},
                         {0.4, 0.3},
                         {0.55, 0.75}}),
                0.004),
         Kind::none},
        {"level line", wobble(through({{0.2, 0.5}, {0.7, 0.53}}), 0.002), Kind::line},
        {"steep line", wobble(through({{0.3, 0.2}, {0.35, 0.8}}), 0.002), Kind::line},
        {"bowed stroke is no line", arc(kCentre, 0.3, 0.3, 0, 200, 140), Kind::none},
        {"arrow drawn tail first", wobble(arrowStroke(tail, tip, 0.1), 0.0015), Kind::arrow},
        {"arrow drawn head first", wobble(reversed(arrowStroke(tail, tip, 0.1)), 0.0015), Kind::arrow},
        {"arrow with one barb", through({tail, tip, tip + polar(150, 0.1)}), Kind::arrow},
        {"arrow with both barbs on one side",
         through({tail, tip, tip + polar(150, 0.1), tip, tip + polar(120, 0.1)}), Kind::none},
        {"triangle on a level base", wobble(closedStroke({{0.3, 0.7}, {0.7, 0.7}, {0.5, 0.35}}), 0.002),
         Kind::triangle},
        {"rectangle", wobble(closedStroke(rectangle(kCentre, 0.5, 0.3, 0)), 0.002), Kind::quad},
        {"square", wobble(closedStroke(rectangle(kCentre, 0.4, 0.37, 0)), 0.002), Kind::quad},
        {"ellipse", wobble(arc(kCentre, 0.3, 0.15, 0, 0, 380), 0.002), Kind::ellipse},
        {"circle", wobble(arc(kCentre, 0.2, 0.19, 0, 90, 375), 0.002), Kind::ellipse},
        {"ellipse two thirds round", arc(kCentre, 0.3, 0.2, 0, 0, 250), Kind::none},
        {"V", through({{0.4, 0.4}, {0.5, 0.5}, {0.4, 0.6}}), Kind::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_STREQ(name(kindOf(st::tidy(c.stroke))), name(c.expected));
    }
}

TEST(ShapeTidier, LinesSnapOnlyNearMultiplesOf45AndKeepLengthAndStart) {
    struct {
        double drawnDeg;
        double expectedDeg;
    } const cases[] = {{0, 0}, {6.5, 0}, {-6.5, 0}, {12, 12}, {40, 45}, {-50, -45}, {174, 180}, {-120, -120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drawnDeg);
        const QPointF start(0.5, 0.5), end = start + polar(c.drawnDeg, 0.3);
        const auto neat = st::tidy(through({start, end}));
        ASSERT_EQ(kindOf(neat), Kind::line);
        expectNear(neat->points[0], start);
        EXPECT_NEAR(len(neat->points[1] - neat->points[0]), 0.3, 1e-9);
        const double got = directionDeg(neat->points[0], neat->points[1]);
        EXPECT_NEAR(std::remainder(got - c.expectedDeg, 360), 0, 1e-9);
    }
}

TEST(ShapeTidier, LineTestHonoursPathAndDeviationLimits) {
    // A zigzag within 7% of its chord but whose path is over 1.12 chords long.
    Points zig;
    for (int i = 0; i <= 40; ++i)
        zig.append({0.1 + i * 0.02, 0.5 + (i % 2 ? 0.01 : -0.01)});
    EXPECT_GE(st::pathLength(st::resample(zig, 64)), 1.12 * 0.8);
    EXPECT_FALSE(st::straightLine(st::resample(zig, 64)));
    // One bump of 8% of the chord.
    EXPECT_FALSE(st::straightLine(st::resample(through({{0.1, 0.5}, {0.5, 0.565}, {0.9, 0.5}}), 64)));
    EXPECT_TRUE(st::straightLine(st::resample(through({{0.1, 0.5}, {0.5, 0.55}, {0.9, 0.5}}), 64)));
    EXPECT_FALSE(st::straightLine(Points(64, QPointF(0.3, 0.3))));
}

TEST(ShapeTidier, ArrowsRunFromTheTailWhicheverWayTheyAreDrawn) {
    const QPointF tail(0.2, 0.62), tip(0.7, 0.6); // 2.3 degrees off level: snaps
    for (const Points& stroke : {arrowStroke(tail, tip, 0.1), reversed(arrowStroke(tail, tip, 0.1))}) {
        const auto neat = st::tidy(wobble(stroke, 0.001));
        ASSERT_EQ(kindOf(neat), Kind::arrow);
        const Points& p = neat->points;
        expectNear(p[0], tail, 0.01);
        EXPECT_NEAR(p[1].y(), p[0].y(), 1e-12); // snapped level
        EXPECT_NEAR(p[1].x(), tip.x(), 0.01);
        EXPECT_EQ(p[1], p[3]);
        // Barbs at +-150 degrees, equal length, within the head limits.
        EXPECT_NEAR(len(p[2] - p[1]), len(p[4] - p[1]), 1e-12);
        EXPECT_NEAR(std::abs(directionDeg(p[1], p[2])), 150, 1e-9);
        const double shaft = len(p[1] - p[0]);
        EXPECT_LE(len(p[2] - p[1]), 0.4 * shaft + 1e-12);
        EXPECT_GE(len(p[2] - p[1]), 0.1 * shaft - 1e-12);
    }
}

TEST(ShapeTidier, OneStrokeArrowChecksBarbsAndSides) {
    const QPointF tail(0, 0), tip(1, 0);
    struct {
        const char* label;
        Points outline;
        bool arrow;
    } const cases[] = {
        {"one barb", {tail, tip, tip + polar(150, 0.3)}, true},
        {"two barbs, back at tip between",
         {tail, tip, tip + polar(150, 0.3), tip, tip + polar(-150, 0.3)},
         true},
        {"two barbs straight across", {tail, tip, tip + polar(150, 0.3), tip + polar(-150, 0.3)}, true},
        {"barbs on one side", {tail, tip, tip + polar(150, 0.3), tip, tip + polar(130, 0.3)}, false},
        {"barb too long", {tail, tip, tip + polar(150, 0.56)}, false},
        {"barb too short", {tail, tip, tip + polar(150, 0.09)}, false},
        {"barb too flat (under 8 degrees)", {tail, tip, tip + polar(173, 0.3)}, false},
        {"barb too open (65 degrees or more)", {tail, tip, tip + polar(115, 0.3)}, false},
        {"five points never back at tip",
         {tail, tip, tip + polar(150, 0.3), tip + polar(-150, 0.3), tip + polar(-130, 0.2)},
         false},
        {"two points", {tail, tip}, false},
        {"zero shaft", {tail, tail, tail + polar(150, 0.3)}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(st::oneStrokeArrow(c.outline).has_value(), c.arrow);
    }
}

TEST(ShapeTidier, MakeArrowHeadIsClampedBetweenTenthAndFourTenthsOfTheShaft) {
    struct {
        double smallest, expected;
    } const cases[] = {{0.0, 0.1}, {0.25, 0.25}, {0.9, 0.4}};
    for (const auto& c : cases) {
        const st::Neat a = st::makeArrow({0, 0}, {1, 0}, c.smallest);
        EXPECT_FALSE(a.closed);
        EXPECT_NEAR(len(a.points[2] - a.points[1]), c.expected, 1e-12);
    }
}

TEST(ShapeTidier, TrianglesBecomeLevelIsoscelesOrEquilateralOrStayPut) {
    // Level base, nearly equal sides: equilateral standing on the base.
    {
        const auto neat = st::tidy(wobble(closedStroke({{0.3, 0.7}, {0.7, 0.71}, {0.51, 0.36}}), 0.002));
        ASSERT_EQ(kindOf(neat), Kind::triangle);
        const Points& t = neat->points;
        EXPECT_DOUBLE_EQ(t[0].y(), t[1].y());
        const double side = len(t[1] - t[0]);
        EXPECT_NEAR(len(t[2] - t[0]), side, 1e-9);
        EXPECT_NEAR(len(t[2] - t[1]), side, 1e-9);
        EXPECT_LT(t[2].y(), t[0].y()); // apex stays above
    }
    // Level base, tall apex off to one side: base level, apex where it was.
    {
        const QPointF apex(0.68, 0.15);
        const Points t = st::neatTriangle({0.3, 0.72}, {0.7, 0.7}, apex);
        EXPECT_DOUBLE_EQ(t[0].y(), 0.71);
        EXPECT_DOUBLE_EQ(t[1].y(), 0.71);
        EXPECT_DOUBLE_EQ(t[2].x(), apex.x());
        EXPECT_NEAR(t[2].y(), apex.y(), 1e-12);
    }
    // Apex close to the middle is centred (isosceles).
    {
        const Points t = st::neatTriangle({0.3, 0.7}, {0.7, 0.7}, {0.52, 0.1});
        EXPECT_DOUBLE_EQ(t[2].x(), 0.5);
    }
    // No level side, unequal sides: unchanged.
    {
        const QPointF a(0.2, 0.2), b(0.8, 0.5), c(0.4, 0.9);
        EXPECT_EQ(st::neatTriangle(a, b, c), (Points{a, b, c}));
    }
    // No level side, nearly equal: equilateral about the centroid, first corner kept in place.
    {
        const QPointF c(0.5, 0.5);
        for (double sense : {1.0, -1.0}) {
            const QPointF a = c + polar(-70, 0.2), b = c + polar(-70 + sense * 118, 0.21),
                          d = c + polar(-70 + sense * 243, 0.19);
            const Points t = st::neatTriangle(a, b, d);
            EXPECT_NEAR(len(t[1] - t[0]), len(t[2] - t[1]), 1e-9);
            EXPECT_NEAR(len(t[2] - t[0]), len(t[2] - t[1]), 1e-9);
            EXPECT_GT(st::signedArea(t) * sense, 0); // keeps the drawing's sense
            EXPECT_NEAR(directionDeg((a + b + d) / 3, t[0]), directionDeg((a + b + d) / 3, a), 1e-9);
        }
    }
}

TEST(ShapeTidier, QuadrilateralsStraightenSquareUpOrStayPut) {
    struct {
        const char* label;
        Points corners;
        bool upright;
        bool square;
    } const cases[] = {
        {"rectangle tilted 6 degrees", rectangle(kCentre, 0.5, 0.3, 6), true, false},
        {"rectangle tilted 25 degrees", rectangle(kCentre, 0.5, 0.3, 25), false, false},
        {"square with sides 10% apart", rectangle(kCentre, 0.4, 0.36, 3), true, true},
        {"oblong with sides 20% apart", rectangle(kCentre, 0.4, 0.32, 0), true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Points q = st::neatQuad({c.corners[0], c.corners[1], c.corners[2], c.corners[3]});
        ASSERT_EQ(q.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(turnDeg(q[(i + 3) % 4], q[i], q[(i + 1) % 4]), 90, 1e-9);
        const double w = len(q[1] - q[0]), h = len(q[2] - q[1]);
        EXPECT_EQ(std::abs(w - h) < 1e-9, c.square);
        EXPECT_EQ(std::abs(q[1].y() - q[0].y()) < 1e-12, c.upright);
        expectNear((q[0] + q[2]) / 2, kCentre, 1e-9);
    }
    // One corner 25 degrees or more from square: corners kept as found.
    const std::array<QPointF, 4> skew{QPointF(0.3, 0.3), QPointF(0.7, 0.3), QPointF(0.9, 0.7),
                                      QPointF(0.3, 0.7)};
    EXPECT_EQ(st::neatQuad(skew), (Points{skew[0], skew[1], skew[2], skew[3]}));
    // A degenerate corner is not a right angle.
    const std::array<QPointF, 4> flat{QPointF(0.3, 0.3), QPointF(0.3, 0.3), QPointF(0.8, 0.7),
                                      QPointF(0.3, 0.7)};
    EXPECT_EQ(st::neatQuad(flat).first(), flat[0]);
}

TEST(ShapeTidier, ClosedShapesDependOnHowFarApartTheEndsAre) {
    const Points square = rectangle(kCentre, 0.4, 0.4, 0);
    const auto loop = [&](double gapFraction) {
        // Square drawn from its first corner, stopping short by gapFraction of the diagonal.
        const double diag = 0.4 * std::sqrt(2.0);
        const QPointF end = square[0] + QPointF(0, gapFraction * diag);
        return through({square[0], square[1], square[2], square[3], end});
    };
    EXPECT_EQ(kindOf(st::tidy(loop(0.05))), Kind::quad);
    EXPECT_NE(kindOf(st::tidy(loop(0.4))), Kind::quad);
    EXPECT_EQ(kindOf(st::tidy(loop(0.65))), Kind::none);
    // A circle with a quarter left open: no polygon, still an ellipse.
    const Points c = arc(kCentre, 0.2, 0.2, 0, 0, 300);
    EXPECT_EQ(kindOf(st::tidy(c)), Kind::ellipse);
}

TEST(ShapeTidier, OvershootPastTheStartIsTrimmed) {
    const Points stroke = st::resample(closedStroke(rectangle(kCentre, 0.4, 0.3, 0), 0.5), 64);
    const Points trimmed = st::trimOvershoot(stroke, st::diagonal(stroke));
    EXPECT_LT(trimmed.size(), stroke.size());
    EXPECT_LT(len(trimmed.last() - trimmed.first()), 0.02);
    // An open stroke stays whole.
    const Points line = st::resample(through({{0.1, 0.1}, {0.9, 0.9}}), 64);
    EXPECT_EQ(st::trimOvershoot(line, st::diagonal(line)), line);
}

TEST(ShapeTidier, EllipsesLevelTheirAxesAndBecomeCirclesWhenNearlyRound) {
    struct {
        const char* label;
        double rx, ry, tilt;
        bool circle;
        double expectTilt;
    } const cases[] = {
        {"wide, tilted 7 degrees", 0.3, 0.15, 7, false, 0},
        {"tall, tilted 85 degrees", 0.3, 0.15, 85, false, 90},
        {"tilted 30 degrees", 0.3, 0.15, 30, false, 30},
        {"axes 15% apart", 0.2, 0.17, 0, true, 0},
        {"axes 20% apart", 0.2, 0.16, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto cand = st::ellipseCandidate(st::resample(arc(kCentre, c.rx, c.ry, c.tilt, 0, 360), 64));
        ASSERT_TRUE(cand);
        const Points& e = cand->neat.points;
        ASSERT_EQ(e.size(), st::limits::kEllipsePoints);
        EXPECT_TRUE(cand->neat.closed);
        const QPointF centre = (e[0] + e[48]) / 2;
        expectNear(centre, kCentre, 1e-4);
        const double a = len(e[0] - centre), b = len(e[24] - centre);
        EXPECT_EQ(std::abs(a - b) < 1e-9, c.circle);
        if (!c.circle) {
            // The longer axis lies along the drawn tilt, snapped to level or upright within 10 degrees.
            const QPointF longEnd = a > b ? e[0] : e[24];
            EXPECT_NEAR(std::remainder(directionDeg(centre, longEnd) - c.expectTilt, 180), 0, 1e-6);
            EXPECT_NEAR(std::max(a, b), c.rx, 0.005);
        }
    }
    // Drawn only part of the way round.
    EXPECT_FALSE(st::ellipseCandidate(st::resample(arc(kCentre, 0.3, 0.2, 0, 0, 255), 64)));
    EXPECT_TRUE(st::ellipseCandidate(st::resample(arc(kCentre, 0.3, 0.2, 0, 0, 265), 64)));
    // A straight run fits no ellipse.
    EXPECT_FALSE(st::ellipseCandidate(st::resample(through({{0.1, 0.1}, {0.9, 0.9}}), 64)));
}

TEST(ShapeTidier, EqualScoresKeepThePolygon) {
    const st::Candidate polygon{{{{0, 0}, {1, 0}, {0, 1}}, true}, 0.01};
    const st::Candidate ellipse{{Points(96), true}, 0.01};
    const st::Candidate better{{Points(96), true}, 0.0099};
    EXPECT_EQ(st::betterCandidate(polygon, ellipse)->neat.points.size(), 3);
    EXPECT_EQ(st::betterCandidate(polygon, better)->neat.points.size(), 96);
    EXPECT_EQ(st::betterCandidate(std::nullopt, ellipse)->neat.points.size(), 96);
    EXPECT_EQ(st::betterCandidate(polygon, std::nullopt)->neat.points.size(), 3);
}

TEST(ShapeTidier, FindsAVOnlyWithBalancedArmsAndAMiddlingTurn) {
    const QPointF apex(0.5, 0.5);
    const auto vee = [&](double arm1, double arm2, double openingDeg) {
        // Arms leave the apex symmetric about the leftward direction.
        return through(
            {apex + polar(180 - openingDeg / 2, arm1), apex, apex + polar(180 + openingDeg / 2, arm2)},
            0.002);
    };
    struct {
        const char* label;
        Points stroke;
        bool found;
    } const cases[] = {
        {"60 degree V", vee(0.06, 0.06, 60), true},
        {"arms 2:1", vee(0.08, 0.04, 60), true},
        {"arms 2.6:1", vee(0.078, 0.03, 60), false},
        {"turn of 70 degrees (opening 110)", vee(0.06, 0.06, 110), false},
        {"turn of 80 degrees", vee(0.06, 0.06, 100), true},
        {"turn of 160 degrees (opening 20)", vee(0.06, 0.06, 20), false},
        {"straight stroke", through({{0.4, 0.5}, {0.6, 0.5}}), false},
        {"three points", {{0.4, 0.4}, {0.5, 0.5}, {0.4, 0.6}}, false},
        {"zigzag", through({{0.4, 0.4}, {0.5, 0.5}, {0.4, 0.6}, {0.5, 0.7}}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto v = st::findVee(c.stroke);
        ASSERT_EQ(v.has_value(), c.found);
        if (v) expectNear(v->apex, apex, 0.002);
    }
}

TEST(ShapeTidier, AVAtEitherEndOfALineMakesAnArrowPointingThere) {
    const Points line{{0.2, 0.5}, {0.7, 0.5}};
    const auto veeAt = [](QPointF apex, double pointingDeg) {
        return std::array<QPointF, 2>{apex + polar(pointingDeg + 150, 0.06),
                                      apex + polar(pointingDeg - 150, 0.06)};
    };
    struct {
        const char* label;
        Points points;
        bool closed;
        QPointF apex;
        double pointing;
        std::optional<QPointF> tip;
    } const cases[] = {
        {"at the end", line, false, {0.71, 0.5}, 0, QPointF(0.7, 0.5)},
        {"at the start", line, false, {0.19, 0.51}, 180, QPointF(0.2, 0.5)},
        {"at the end, 40 degrees off", line, false, {0.7, 0.5}, 40, QPointF(0.7, 0.5)},
        {"pointing away", line, false, {0.7, 0.5}, 180, std::nullopt},
        {"50 degrees off", line, false, {0.7, 0.5}, 50, std::nullopt},
        {"far from either end", line, false, {0.45, 0.5}, 0, std::nullopt},
        {"closed shape", line, true, {0.71, 0.5}, 0, std::nullopt},
        {"not a line", {{0.2, 0.5}, {0.7, 0.5}, {0.7, 0.8}}, false, {0.71, 0.5}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto arrow = st::arrowFromLine(c.points, c.closed, veeAt(c.apex, c.pointing), c.apex);
        ASSERT_EQ(arrow.has_value(), c.tip.has_value());
        if (arrow) {
            ASSERT_EQ(kindOf(arrow), Kind::arrow);
            expectNear(arrow->points[1], *c.tip);
            EXPECT_NEAR(len(arrow->points[2] - arrow->points[1]), 0.06, 1e-9);
        }
    }
}

TEST(ShapeTidier, ResampleAlwaysGivesNPointsFromFirstToLast) {
    const Points zig = through({{0, 0}, {0.3, 0.1}, {0.1, 0.4}, {0.5, 0.5}}, 0.037);
    for (int n : {2, 3, 64, 128, 500}) {
        SCOPED_TRACE(n);
        const Points r = st::resample(zig, n);
        ASSERT_EQ(r.size(), n);
        EXPECT_EQ(r.first(), zig.first());
        EXPECT_EQ(r.last(), zig.last());
        // Evenly spaced along the path.
        const double step = st::pathLength(zig) / (n - 1);
        for (int i = 1; i + 1 < n; ++i)
            EXPECT_LE(len(r[i] - r[i - 1]), step + 1e-9);
    }
    EXPECT_EQ(st::resample({}, 4), Points(4, QPointF()));
    EXPECT_EQ(st::resample({{1, 2}}, 3), Points(3, QPointF(1, 2)));
    EXPECT_EQ(st::resample(zig, 0), Points(1, zig.first()));
    EXPECT_EQ(st::resample(Points(5, QPointF(3, 3)), 4), Points(4, QPointF(3, 3)));
}

TEST(ShapeTidier, SimplifyKeepsCornersAndDropsNoise) {
    const Points corners{{0.2, 0.2}, {0.8, 0.3}, {0.6, 0.8}, {0.2, 0.6}};
    const Points stroke = wobble(through(corners), 0.002);
    const Points s = st::simplify(stroke, 0.03);
    ASSERT_EQ(s.size(), 4);
    EXPECT_EQ(s.first(), stroke.first());
    EXPECT_EQ(s.last(), stroke.last());
    expectNear(s[1], corners[1], 0.01);
    expectNear(s[2], corners[2], 0.01);
    const Points square = rectangle(kCentre, 0.4, 0.4, 0);
    // Closed polyline measured against its single start point.
    const Points loop = st::simplify(Points(square) << square[0], 0.01);
    EXPECT_EQ(loop.size(), 5);
    EXPECT_EQ(st::simplify({{0, 0}, {1, 1}}, 0.1).size(), 2);
}

TEST(ShapeTidier, MeasuresAndSnapping) {
    EXPECT_DOUBLE_EQ(st::signedArea({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), 1);
    EXPECT_DOUBLE_EQ(st::signedArea({{0, 1}, {1, 1}, {1, 0}, {0, 0}}), -1);
    EXPECT_DOUBLE_EQ(st::distanceToSegment({2, 2}, {0, 0}, {0, 0}), std::sqrt(8.0));
    EXPECT_DOUBLE_EQ(st::distanceToSegment({2, 1}, {0, 0}, {1, 0}), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(st::distanceToSegment({0.5, 1}, {0, 0}, {1, 0}), 1);
    EXPECT_EQ(st::boundingBox({{0.2, 0.9}, {0.6, 0.1}}), QRectF(0.2, 0.1, 0.4, 0.8));
    // Nearly parallel unit vectors whose dot product rounds above 1 still give an angle.
    EXPECT_EQ(st::angleBetween({1, 1e-9}, {1, 1e-9}), 0);
    EXPECT_DOUBLE_EQ(st::angleBetween({1, 0}, {-1, 0}), 180);
    EXPECT_EQ(st::angleBetween({0, 0}, {1, 0}), 0);
    const double d = std::numbers::pi / 180;
    EXPECT_DOUBLE_EQ(st::snapAngle(6.9 * d), 0);
    EXPECT_DOUBLE_EQ(st::snapAngle(7.0 * d), 7.0 * d);
    EXPECT_DOUBLE_EQ(st::snapAngle(-178 * d), -180 * d);
    EXPECT_DOUBLE_EQ(st::snapAngle(-22.5 * d), -22.5 * d);
}

TEST(ShapeTidier, SolveLinearPivotsAndRefusesSingularSystems) {
    std::array<std::array<double, 5>, 5> m{};
    // A permutation needs row exchanges to solve.
    m[0] = {0, 1, 0, 0, 0};
    m[1] = {1, 0, 0, 0, 0};
    m[2] = {0, 0, 0, 2, 0};
    m[3] = {0, 0, 3, 0, 0};
    m[4] = {0, 0, 0, 0, 4};
    const auto k = st::solveLinear(m, {1, 2, 3, 4, 5});
    ASSERT_TRUE(k);
    const std::array<double, 5> expected{2, 1, 4.0 / 3, 1.5, 1.25};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR((*k)[i], expected[i], 1e-12);
    m[4] = {0, 0, 0, 0, 1e-13};
    EXPECT_FALSE(st::solveLinear(m, {1, 2, 3, 4, 5}));
}
