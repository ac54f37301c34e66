#pragma once
#include "Clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <atomic>
#include <coroutine>
#include <functional>
#include <memory>

namespace vx {

// Runs fn on the main thread through the event loop (from any thread).
void onMain(std::function<void()> fn);

// A detached coroutine whose exception is reported instead of lost. `what` names it in the log.
void spawn(QCoro::Task<> task, const char* what);

// Cancellation for a task: the owner cancels, the task checks after each await.
class CancelToken {
public:
    CancelToken() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
    void cancel() const { flag_->store(true); }
    bool cancelled() const { return flag_->load(); }

private:
    std::shared_ptr<std::atomic<bool>> flag_;
};

// Awaitable wait on a Clock: `co_await sleepFor(clock, 0.5);` resumes on the main thread.
class SleepAwaiter {
public:
    SleepAwaiter(std::shared_ptr<Clock> clock, double seconds) : clock_(std::move(clock)), seconds_(seconds) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        clock_->schedule(seconds_, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}

private:
    std::shared_ptr<Clock> clock_;
    double seconds_;
};

inline SleepAwaiter sleepFor(std::shared_ptr<Clock> clock, double seconds) {
    return SleepAwaiter(std::move(clock), seconds);
}

} // namespace vx
