#pragma once
#include "base/Async.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

namespace vx {

// Awaits work done on another thread from a main-thread coroutine: `post` hands a job to that
// thread (a SerialQueue, a QObject's thread, ...); the job runs `fn` there and the coroutine
// resumes on the main thread with its result or its exception. Keep the awaiter in a named local:
// g++ 12 destroys temporaries of a co_await expression twice.
//   auto op = offMain(post, [] { return 42; });
//   int n = co_await op;
template <class T> class OffMainAwaiter {
public:
    using Post = std::function<void(std::function<void()>)>;
    OffMainAwaiter(Post post, std::function<T()> fn) : post_(std::move(post)), fn_(std::move(fn)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        post_([this, h] {
            try {
                if constexpr (std::is_void_v<T>)
                    fn_();
                else
                    result_.emplace(fn_());
            } catch (...) {
                error_ = std::current_exception();
            }
            onMain([h] { h.resume(); });
        });
    }
    T await_resume() {
        if (error_) std::rethrow_exception(error_);
        if constexpr (!std::is_void_v<T>) return std::move(*result_);
    }

private:
    Post post_;
    std::function<T()> fn_;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result_{};
    std::exception_ptr error_;
};

template <class Fn> auto offMain(std::function<void(std::function<void()>)> post, Fn fn) {
    using T = std::invoke_result_t<Fn>;
    return OffMainAwaiter<T>(std::move(post), std::function<T()>(std::move(fn)));
}

} // namespace vx
