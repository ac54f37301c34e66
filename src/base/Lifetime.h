#pragma once
#include <memory>

namespace vx {

// The one rule for coroutines of an object that may be destroyed while they wait: take a token
// before the first await and check it after each one; once the owner is gone the coroutine
// returns without touching it.
//
//   const auto alive = lifetime_.token();
//   co_await something;
//   if (!alive) co_return;
//
// The owner keeps a Lifetime member (declared last, so it ends first). Main thread only.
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

private:
    std::shared_ptr<void> alive_ = std::make_shared<char>();
};

} // namespace vx
