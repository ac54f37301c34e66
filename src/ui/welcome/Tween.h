#pragma once
#include "base/Clock.h"

#include <QRegion>
#include <functional>
#include <memory>

class QWidget;

namespace vx {

// One timed change between two states, read by whoever paints it: value() runs from 0 to 1 over
// the duration on the clock of the owner's theme; outside every themed window it is at its end at
// once. It ignores Reduce Motion; callers that must respect it jump to the end themselves.
class Tween {
public:
    enum class Curve { easeInOut, easeOut, spring };

    explicit Tween(const QWidget* owner) : owner_(owner) {}
    // Starts over from 0. A spring overshoots 1 on its way and settles there.
    void start(double seconds, Curve curve);
    // Ends at once, as if the duration had passed.
    void finish();
    double value() const;
    bool running() const;

    // A spring of 0.4 s response and 0.7 damping, the guide's "pop" for a state that arrives.
    static double spring(double seconds);
    // A value that swings 0 → 1 → 0 with ease-in-out, `half` seconds each way, `seconds` after it
    // began.
    static double swing(double seconds, double half);

private:
    const QWidget* owner_;
    std::shared_ptr<Clock> clock_;
    double start_ = 0;
    double seconds_ = 0;
    Curve curve_ = Curve::easeInOut;
};

// Repaints what moves in a widget once a frame, at the display's refresh rate, while anything
// does; kick() after starting a change. `dirty` gives the part to repaint in the coming frame and
// is empty once nothing moves; the part of the frame before is repainted too, so that the end
// state and the spot a moving shape left are drawn.
class FramePump {
public:
    using Dirty = std::function<QRegion()>;
    FramePump(QWidget* widget, Dirty dirty);
    // Repaints the whole widget while `moving` holds.
    FramePump(QWidget* widget, const std::function<bool()>& moving);
    ~FramePump();
    void kick();
    void stop();
    bool running() const { return timer_ && timer_->isActive(); }

    // Seconds between two frames of the screen `widget` is on; 1/60 when it reports no rate.
    static double frameInterval(const QWidget* widget);

private:
    void frame();
    QWidget* widget_;
    Dirty dirty_;
    QRegion last_;
    std::unique_ptr<Timer> timer_;
};

// Blends two numbers: `from` at t = 0, `to` at t = 1 (and beyond, for a spring's overshoot).
inline double mix(double from, double to, double t) {
    return from + (to - from) * t;
}

} // namespace vx
