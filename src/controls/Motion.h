#pragma once
#include "base/Clock.h"

#include <functional>
#include <memory>

class QWidget;

namespace vx {

// How long the controls' animations take.
struct Motion {
    // Folding a section or option card, and a switch's change.
    static constexpr double kFold = 0.18;
    static constexpr double kSwitch = 0.14;
    static constexpr double kFrame = 1.0 / 60.0;
};

// One ease-in-out animation of a control: calls `step` with the eased progress 0…1 once per frame
// and last with exactly 1, on the clock of the control's theme (Theme.h). While Reduce Motion is on,
// or outside every themed window, it calls step(1) at once. Starting again replaces the run in
// progress; destroying it stops it.
class ControlAnimation {
public:
    // `owner`: the widget whose window's theme the animation follows.
    explicit ControlAnimation(const QWidget* owner) : owner_(owner) {}
    ~ControlAnimation();
    ControlAnimation(const ControlAnimation&) = delete;
    ControlAnimation& operator=(const ControlAnimation&) = delete;

    void run(double seconds, std::function<void(double)> step);
    void stop();
    bool isRunning() const { return timer_ != nullptr; }

    // The ease-in-out curve of the animations (control points 0.42, 0 and 0.58, 1).
    static double eased(double t);

private:
    void tick();
    const QWidget* owner_;
    std::unique_ptr<Timer> timer_;
    std::shared_ptr<Clock> clock_;
    std::function<void(double)> step_;
    double start_ = 0;
    double seconds_ = 0;
};

} // namespace vx
