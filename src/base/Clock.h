#pragma once
#include "base/Lifetime.h"
#include <QDateTime>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace vx {

using TimerId = std::uint64_t;

// Time source for every timer, wait and animation, so tests can step time instead of sleeping.
// Times are seconds as doubles on a monotonic scale.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
    virtual QDateTime wallNow() const = 0;
    // Runs fn once on the main thread after delay seconds; cancel() before it fires drops it.
    virtual TimerId schedule(double delay, std::function<void()> fn) = 0;
    virtual void cancel(TimerId id) = 0;
};

// The real clock: QTimer on the main thread, std::chrono::steady_clock for now().
class SystemClock final : public Clock {
public:
    SystemClock();
    ~SystemClock() override;
    double now() const override;
    QDateTime wallNow() const override;
    TimerId schedule(double delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A clock that moves only when a test advances it. Due callbacks run in time order,
// ties in the order they were scheduled; callbacks may schedule more work.
class SteppedClock final : public Clock {
public:
    explicit SteppedClock(double start = 1000.0,
                          QDateTime wallStart = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC));
    double now() const override { return now_; }
    QDateTime wallNow() const override;
    TimerId schedule(double delay, std::function<void()> fn) override;
    void cancel(TimerId id) override;

    // Timers fire this much after they are due (before, when below zero), as a real event loop's
    // do: late by its own work, early by rounding to whole milliseconds.
    void setTimerLag(double seconds) { lag_ = seconds; }

    void advance(double seconds);
    // Advances in steps of dt until `seconds` have passed (animations sample once per step).
    void advanceInSteps(double seconds, double dt);
    // Runs what is due now without moving time.
    void runDue();
    std::size_t pending() const { return queue_.size(); }

private:
    double now_;
    double start_;
    QDateTime wallStart_;
    double lag_ = 0;
    TimerId next_ = 1;
    std::map<std::pair<double, TimerId>, std::function<void()>> queue_;
};

// A single-shot or repeating timer bound to a Clock; stops when destroyed.
class Timer {
public:
    explicit Timer(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}
    ~Timer() { stop(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start(double interval, bool repeating, std::function<void()> fn);
    void stop();
    bool isActive() const { return id_ != 0; }
    double interval() const { return interval_; }

private:
    void arm();
    std::shared_ptr<Clock> clock_;
    std::function<void()> fn_;
    double interval_ = 0;
    bool repeating_ = false;
    TimerId id_ = 0;
    Lifetime lifetime_;
};

} // namespace vx
