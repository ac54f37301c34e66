#pragma once
#include <mutex>
#include <optional>
#include <utility>

namespace vx {

// A one-slot hand-over between threads for a reader that polls or posts to its own queue (Mailbox
// delivers to a QObject's thread instead): a newer value replaces one not yet taken, so a slow reader
// always gets the latest and never a backlog.
template <class T> class LatestSlot {
public:
    // True when the slot was empty, i.e. the reader has to be told there is something.
    bool put(T value) {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = !slot_.has_value();
        slot_ = std::move(value);
        return wasEmpty;
    }
    std::optional<T> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(slot_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<T> slot_;
};

} // namespace vx
