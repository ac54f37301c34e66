#include "ui/welcome/Tween.h"

#include "controls/Motion.h"
#include "controls/Theme.h"

#include <QEasingCurve>
#include <QScreen>
#include <QWidget>
#include <cmath>
#include <numbers>

namespace vx {

namespace {
// A spring of this response and damping has come to rest (within 0.1 %) by then.
constexpr double kSpringSettled = 0.8;
} // namespace

void Tween::start(double seconds, Curve curve) {
    const Theme* theme = Theme::of(owner_);
    clock_ = theme ? theme->clock() : nullptr;
    if (!clock_) {
        seconds_ = 0;
        return;
    }
    start_ = clock_->now();
    seconds_ = curve == Curve::spring ? kSpringSettled : seconds;
    curve_ = curve;
}

void Tween::finish() {
    seconds_ = 0;
}

bool Tween::running() const {
    return seconds_ > 0 && clock_ && clock_->now() - start_ < seconds_;
}

double Tween::value() const {
    if (!running()) return 1.0;
    const double elapsed = clock_->now() - start_;
    switch (curve_) {
    case Curve::easeInOut:
        return ControlAnimation::eased(elapsed / seconds_);
    case Curve::easeOut: {
        static const QEasingCurve out(QEasingCurve::OutQuad);
        return out.valueForProgress(elapsed / seconds_);
    }
    case Curve::spring:
        return spring(elapsed);
    }
    return 1.0;
}

double Tween::spring(double seconds) {
    if (seconds <= 0) return 0.0;
    if (seconds >= kSpringSettled) return 1.0;
    const double omega = 2 * std::numbers::pi / 0.4, zeta = 0.7;
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    return 1 - std::exp(-zeta * omega * seconds) *
                   (std::cos(damped * seconds) + zeta * omega / damped * std::sin(damped * seconds));
}

double Tween::swing(double seconds, double half) {
    if (half <= 0) return 0.0;
    const double phase = std::fmod(std::max(0.0, seconds), 2 * half) / half; // 0…2
    return ControlAnimation::eased(phase <= 1 ? phase : 2 - phase);
}

FramePump::FramePump(QWidget* widget, Dirty dirty) : widget_(widget), dirty_(std::move(dirty)) {}

FramePump::FramePump(QWidget* widget, const std::function<bool()>& moving)
    : FramePump(widget, [widget, moving] { return moving() ? QRegion(widget->rect()) : QRegion(); }) {}

FramePump::~FramePump() = default;

double FramePump::frameInterval(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    const double hz = screen ? screen->refreshRate() : 0;
    return 1.0 / (hz >= 20 && hz <= 1000 ? hz : 60.0);
}

void FramePump::kick() {
    const QRegion now = dirty_();
    widget_->update(now | last_);
    last_ = now;
    const Theme* theme = Theme::of(widget_);
    if (now.isEmpty() || !theme || !widget_->isVisible() || running()) return;
    timer_ = std::make_unique<Timer>(theme->clock());
    timer_->start(frameInterval(widget_), true, [this] { frame(); });
}

void FramePump::stop() {
    timer_.reset();
    last_ = QRegion();
}

void FramePump::frame() {
    const QRegion now = dirty_();
    widget_->update(now | last_);
    last_ = now;
    if (now.isEmpty()) timer_->stop();
}

} // namespace vx
