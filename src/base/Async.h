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
// returned guard goes away. The mutex may die first: guards then release nothing, and waiters
// are resumed (from the event loop) so their coroutines can see through their Lifetime token
// that the owner has gone.
class AsyncMutex {
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiting;
    };

public:
    class Guard {
    public:
        explicit Guard(std::shared_ptr<State> s) : s_(std::move(s)) {}
        Guard(Guard&& o) noexcept : s_(std::move(o.s_)) {}
        Guard(const Guard&) = delete;
        ~Guard() {
            if (s_) AsyncMutex::unlock(*s_);
        }

    private:
        std::shared_ptr<State> s_;
    };
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> s) : s_(std::move(s)) {}
        bool await_ready() noexcept {
            if (s_->locked) return false;
            s_->locked = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> h) { s_->waiting.push_back(h); }
        Guard await_resume() noexcept { return Guard(s_); }

    private:
        std::shared_ptr<State> s_;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;
    ~AsyncMutex() {
        // Every waiter resumes with an ownerless lock and returns on its token.
        for (auto h : std::exchange(s_->waiting, {}))
            onMain([h] { h.resume(); });
    }

    Awaiter lock() { return Awaiter(s_); }
    bool isLocked() const { return s_->locked; }

private:
    static void unlock(State& s) {
        if (s.waiting.empty()) {
            s.locked = false;
            return;
        }
        // Ownership passes straight to the next waiter, resumed from the event loop so the
        // releasing coroutine finishes first.
        auto next = s.waiting.front();
        s.waiting.pop_front();
        onMain([next] { next.resume(); });
    }
    std::shared_ptr<State> s_ = std::make_shared<State>();
};

} // namespace vx
