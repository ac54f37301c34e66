#pragma once
#include <memory>

namespace vx {

// The one way to know, after a co_await or in a callback that runs later (a queued invocation, a
// clock or timer callback, a job's hand-over to the main thread), that the object it belongs to
// still exists: take a token before and check it before touching the owner.
//
//   const auto alive = lifetime_.token();
//   co_await something;
//   if (!alive) co_return;
//
//   clock_->schedule(1.0, [this, alive = lifetime_.token()] { if (alive) tick(); });
//
// The owner keeps a Lifetime member, declared after everything the callbacks use so it ends
// before them; a destructor whose body still lets work call back starts with end(). Check tokens
// on the main thread; copying one to another thread to carry it back is fine.
class Lifetime {
public:
    class Token {
    public:
        explicit operator bool() const { return !owner_.expired(); }

    private:
        friend class Lifetime;
        explicit Token(std::weak_ptr<void> owner) : owner_(std::move(owner)) {}
        std::weak_ptr<void> owner_;
    };

    Lifetime() = default;
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    Token token() const { return Token(alive_); }
    // Every token reads as gone from now on.
    void end() { alive_.reset(); }

private:
    std::shared_ptr<void> alive_ = std::make_shared<char>();
};

} // namespace vx
