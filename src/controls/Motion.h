#pragma once
#include "base/Clock.h"
#include "platform/ReduceMotion.h"

#include <functional>
#include <memory>

namespace vx {

// Where the controls' animations take their time and the Reduce Motion preference from. The
// program configures it once from its platform; tests give it a stepped clock.
class Motion {
public:
    static void configure(std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion);
    static std::shared_ptr<Clock> clock();
    // True while the desktop asks for animations to be dropped.
    static bool reduced();

    // Folding a section or option card, and a switch's change.
    static constexpr double kFold = 0.18;
    static constexpr double kSwitch = 0.14;
    static constexpr double kFrame = 1.0 / 60.0;
};

// One ease-in-out animation: calls `step` with the eased progress 0…1 once per frame and last
// with exactly 1. While Reduce Motion is on it calls step(1) at once. Starting again replaces
// the run in progress; destroying it stops it.
class ControlAnimation {
public:
    ControlAnimation() = default;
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
    std::unique_ptr<Timer> timer_;
    std::shared_ptr<Clock> clock_;
    std::function<void(double)> step_;
    double start_ = 0;
    double seconds_ = 0;
};

} // namespace vx
