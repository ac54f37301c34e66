#pragma once
#include <QEasingCurve>

namespace vx {

// How an animation's progress maps to its value: linear or a cubic Bézier through (0,0) and (1,1).
class TimingCurve {
public:
    TimingCurve() = default; // linear
    static TimingCurve linear() { return {}; }
    static TimingCurve bezier(double x1, double y1, double x2, double y2);
    static TimingCurve easeIn() { return bezier(0.42, 0, 1, 1); }
    static TimingCurve easeOut() { return bezier(0, 0, 0.58, 1); }
    static TimingCurve easeInEaseOut() { return bezier(0.42, 0, 0.58, 1); }
    // The curve of a transaction that names none.
    static TimingCurve standard() { return bezier(0.25, 0.1, 0.25, 1); }

    // Progress in [0, 1] to eased progress.
    double valueAt(double progress) const;
    bool isLinear() const { return linear_; }

private:
    bool linear_ = true;
    QEasingCurve curve_;
};

} // namespace vx
