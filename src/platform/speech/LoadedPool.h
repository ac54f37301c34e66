#pragma once
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

// Loaded models, at most `most` at once, kept loaded between recognitions: loading one takes
// most of a second or more, and each holds about 100 MB. A recognition that finds them all in
// use waits for one to be released (its sound keeps in its request meanwhile) rather than load
// another; waiters are served in the order they asked, so an overtaken hearing finishes first.
template <class T> class LoadedPool {
public:
    LoadedPool(std::size_t most, std::function<T*()> load, std::function<void(T*)> free)
        : most_(std::max<std::size_t>(most, 1)), load_(std::move(load)), free_(std::move(free)) {}
    LoadedPool(const LoadedPool&) = delete;
    LoadedPool& operator=(const LoadedPool&) = delete;
    ~LoadedPool() {
        for (T* t : idle_)
            free_(t);
    }

    // An idle one, else a new one while fewer than `most` are loaded, else the next one released.
    // Null when it cannot be loaded, or once `gaveUp` answers true while waiting (it is asked a
    // few times a second).
    T* acquire(const std::function<bool()>& gaveUp = [] { return false; }) {
        std::unique_lock lock(mutex_);
        const std::uint64_t ticket = nextTicket_++;
        queue_.push_back(ticket);
        while (!(queue_.front() == ticket && (!idle_.empty() || loaded_ < most_))) {
            if (gaveUp()) {
                std::erase(queue_, ticket);
                changed_.notify_all();
                return nullptr;
            }
            changed_.wait_for(lock, std::chrono::milliseconds(50));
        }
        queue_.pop_front();
        changed_.notify_all();
        if (!idle_.empty()) {
            T* t = idle_.back();
            idle_.pop_back();
            return t;
        }
        ++loaded_;
        mostLoaded_ = std::max(mostLoaded_, loaded_);
        lock.unlock();
        T* t = load_();
        if (!t) {
            lock.lock();
            --loaded_;
            changed_.notify_all();
        }
        return t;
    }
    void release(T* t) {
        std::lock_guard lock(mutex_);
        idle_.push_back(t);
        changed_.notify_all();
    }
    // The most that were ever loaded at once.
    std::size_t mostLoaded() const {
        std::lock_guard lock(mutex_);
        return mostLoaded_;
    }

private:
    const std::size_t most_;
    std::function<T*()> load_;
    std::function<void(T*)> free_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<T*> idle_;
    std::size_t loaded_ = 0; // idle or in use
    std::size_t mostLoaded_ = 0;
    std::deque<std::uint64_t> queue_;
    std::uint64_t nextTicket_ = 0;
};

} // namespace vx
