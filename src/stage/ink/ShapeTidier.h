#pragma once
#include <QList>
#include <QPointF>
#include <QRectF>
#include <array>
#include <optional>

namespace vx {

// Turns a rough pen stroke into a neat shape: a one-stroke arrow, a straight line, a triangle,
// a quadrilateral (rectangle or square when its corners are near right angles) or an ellipse
// (circle when its axes are nearly equal); also spots a small V at the end of a tidied line.
//
// Pure functions without state. Points are in height units: one unit is the drawing area's
// height in both directions, y downwards, so shapes keep their true proportions.
namespace ShapeTidier {

using Points = QList<QPointF>;

// The result: the shape as a polyline; a closed shape does not repeat its first point.
struct Neat {
    Points points;
    bool closed = false;
    bool operator==(const Neat&) const = default;
};

// A closed-shape candidate; lower scores fit better.
struct Candidate {
    Neat neat;
    double score = 0;
};

struct Vee {
    QPointF apex;
    std::array<QPointF, 2> armEnds;
};

// Every threshold, in one place. Lengths are fractions of the stroke's bounding-box diagonal
// unless named otherwise; angles are in degrees.
namespace limits {
inline constexpr int kMinStrokePoints = 4;
inline constexpr int kArrowSamples = 128;
inline constexpr int kShapeSamples = 64;
inline constexpr int kEllipsePoints = 96;

inline constexpr double kSnapStepDeg = 45;
inline constexpr double kSnapWithinDeg = 7;

// Shaft and head split of a one-stroke arrow.
inline constexpr double kTipBand = 0.05;
inline constexpr int kShaftSmoothReach = 3;
inline constexpr double kOutlineTolerance = 0.06;
inline constexpr double kHeadToleranceOfExtent = 0.3;

// One-stroke arrow, relative to the shaft length L.
inline constexpr double kHeadSegmentMax = 0.55;
inline constexpr double kReturnToTipOfShaft = 0.08;
inline constexpr double kReturnToTipOfBarb = 0.4;
inline constexpr double kBarbMin = 0.1;
inline constexpr double kBarbMax = 0.55;
inline constexpr double kBarbAngleMinDeg = 8;
inline constexpr double kBarbAngleMaxDeg = 65;

// Arrow building, relative to the shaft length.
inline constexpr double kHeadMaxOfShaft = 0.4;
inline constexpr double kHeadMinOfShaft = 0.1;
inline constexpr double kBarbSpreadDeg = 150;

// Straight line, relative to the chord.
inline constexpr double kLinePathOfChord = 1.12;
inline constexpr double kLineDeviationOfChord = 0.07;

// Closed shapes.
// The overshoot is sought in the last third: from index floor(n * 2 / 3), in integers.
inline constexpr int kOvershootFromThirds = 2;
inline constexpr double kPolygonGap = 0.3;
inline constexpr double kConicGap = 0.6;
inline constexpr double kPolygonTolerance = 0.07;
inline constexpr double kCornerMinTurnDeg = 32;
inline constexpr double kCornerMinEdge = 0.08;
inline constexpr double kPolygonFit = 0.05;

inline constexpr double kLevelWithinDeg = 14;
inline constexpr double kEquilateralRatio = 1.22;
inline constexpr double kApexCentredOfHalfBase = 0.35;

inline constexpr double kRightAngleWithinDeg = 25;
inline constexpr double kUprightWithinDeg = 10;
inline constexpr double kSquareSideDiff = 0.15;

inline constexpr double kPivotMin = 1e-12;
inline constexpr double kAxisSnapDeg = 10;
inline constexpr double kEllipseFit = 0.15;
inline constexpr double kCoverageGapDeg = 100;
inline constexpr double kCircleAxisRatio = 0.82;

// V detection and V to arrow.
inline constexpr double kVeeTolerance = 0.08;
inline constexpr double kVeeArmRatio = 0.4;
inline constexpr double kVeeTurnMinDeg = 70;
inline constexpr double kVeeTurnMaxDeg = 155;
inline constexpr double kVeeNearTipOfArm = 0.6;
inline constexpr double kVeeNearTipOfLine = 0.08;
inline constexpr double kVeeAlongLineDeg = 45;
} // namespace limits

// The outward operations.
std::optional<Neat> tidy(const Points& stroke);
std::optional<Vee> findVee(const Points& stroke);
std::optional<Neat> arrowFromLine(const Points& points, bool closed, const std::array<QPointF, 2>& armEnds,
                                  QPointF apex);
double signedArea(const Points& polygon);

// Measures.
QRectF boundingBox(const Points& points);
double diagonal(const Points& points);
double pathLength(const Points& points);
double distanceToSegment(QPointF p, QPointF a, QPointF b);
// Angle in degrees between two vectors, 0 when either has no length.
double angleBetween(QPointF u, QPointF v);
// Snaps a direction (radians) to the nearest multiple of 45 degrees when within 7 degrees.
double snapAngle(double radians);

// The steps of tidy, exposed for tests and the canvas.
Points resample(const Points& points, int n);
Points simplify(const Points& points, double epsilon);
std::optional<Points> splitArrow(const Points& points, double diagonal);
std::optional<Neat> oneStrokeArrow(const Points& outline);
Neat makeArrow(QPointF from, QPointF to, double smallestHead);
std::optional<Neat> straightLine(const Points& points);
Points trimOvershoot(const Points& points, double diagonal);
std::optional<Candidate> polygonCandidate(const Points& points, double diagonal);
Points neatTriangle(QPointF t0, QPointF t1, QPointF t2);
Points neatQuad(const std::array<QPointF, 4>& q);
std::optional<Candidate> ellipseCandidate(const Points& points);
// The candidate kept after `next` is tried: a later one wins only with a strictly lower score.
std::optional<Candidate> betterCandidate(std::optional<Candidate> chosen, std::optional<Candidate> next);
// Solves m·k = r by Gaussian elimination with partial pivoting; none when singular.
std::optional<std::array<double, 5>> solveLinear(std::array<std::array<double, 5>, 5> m,
                                                 std::array<double, 5> r);

} // namespace ShapeTidier
} // namespace vx
