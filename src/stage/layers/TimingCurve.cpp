#include "stage/layers/TimingCurve.h"

#include <algorithm>
#include <QPointF>

namespace vx {

TimingCurve TimingCurve::bezier(double x1, double y1, double x2, double y2) {
    TimingCurve c;
    c.linear_ = false;
    c.curve_ = QEasingCurve(QEasingCurve::BezierSpline);
    c.curve_.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1, 1));
    return c;
}

double TimingCurve::valueAt(double progress) const {
    const double t = std::clamp(progress, 0.0, 1.0);
    if (linear_ || t <= 0.0 || t >= 1.0) return t;
    return curve_.valueForProgress(t);
}

} // namespace vx
