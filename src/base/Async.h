#pragma once
#include "base/Clock.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <atomic>
#include <coroutine>
#include <deque>
#include <utility>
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
    SleepAwaiter(std::shared_ptr<Clock> clock, double seconds)
        : clock_(std::move(clock)), seconds_(seconds) {}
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

// Runs asynchronous operations one after another on the main thread:
// `auto lock = co_await mutex.lock();` waits for earlier holders; the lock is released when the
// returned guard goes away.
class AsyncMutex {
public:
    class Guard {
    public:
        explicit Guard(AsyncMutex* m) : m_(m) {}
        Guard(Guard&& o) noexcept : m_(std::exchange(o.m_, nullptr)) {}
        Guard(const Guard&) = delete;
        ~Guard() {
            if (m_) m_->unlock();
        }

    private:
        AsyncMutex* m_;
    };
    class Awaiter {
    public:
        explicit Awaiter(AsyncMutex* m) : m_(m) {}
        bool await_ready() noexcept {
            if (m_->locked_) return false;
            m_->locked_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { m_->waiting_.push_back(h); }
        Guard await_resume() noexcept { return Guard(m_); }

    private:
        AsyncMutex* m_;
    };

    Awaiter lock() { return Awaiter(this); }
    bool isLocked() const { return locked_; }

private:
    void unlock() {
        if (waiting_.empty()) {
            locked_ = false;
            return;
        }
        // Ownership passes straight to the next waiter, resumed from the event loop so the
        // releasing coroutine finishes first.
        auto next = waiting_.front();
        waiting_.pop_front();
        onMain([next] { next.resume(); });
    }
    bool locked_ = false;
    std::deque<std::coroutine_handle<>> waiting_;
};

} // namespace vx
