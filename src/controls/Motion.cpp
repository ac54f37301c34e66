#include "controls/Motion.h"

#include "controls/Theme.h"

#include <QEasingCurve>
#include <QPointF>

namespace vx {

ControlAnimation::~ControlAnimation() {
    stop();
}

double ControlAnimation::eased(double t) {
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        return c;
    }();
    return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

void ControlAnimation::run(double seconds, std::function<void(double)> step) {
    stop();
    const Theme* theme = Theme::of(owner_);
    if (!theme || theme->reducedMotion() || seconds <= 0) {
        step(1.0);
        return;
    }
    step_ = std::move(step);
    clock_ = theme->clock();
    start_ = clock_->now();
    seconds_ = seconds;
    timer_ = std::make_unique<Timer>(clock_);
    timer_->start(Motion::kFrame, true, [this] { tick(); });
    step_(0.0);
}

void ControlAnimation::tick() {
    const double t = (clock_->now() - start_) / seconds_;
    if (t >= 1.0) {
        auto step = std::move(step_);
        stop();
        step(1.0);
        return;
    }
    step_(eased(t));
}

void ControlAnimation::stop() {
    timer_.reset();
    step_ = nullptr;
}

} // namespace vx
