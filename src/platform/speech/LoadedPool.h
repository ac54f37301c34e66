#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace vx {

// Loaded models that are not in use, kept for the next recognition: loading one takes most of a
// second or more.
template <class T> class LoadedPool {
public:
    LoadedPool(std::size_t keep, std::function<T*()> load, std::function<void(T*)> free)
        : keep_(keep), load_(std::move(load)), free_(std::move(free)) {}
    LoadedPool(const LoadedPool&) = delete;
    LoadedPool& operator=(const LoadedPool&) = delete;
    ~LoadedPool() {
        for (T* t : idle_)
            free_(t);
    }
    // An idle one, else a new one; null when it cannot be loaded.
    T* acquire() {
        {
            std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                T* t = idle_.back();
                idle_.pop_back();
                return t;
            }
        }
        return load_();
    }
    void release(T* t) {
        std::lock_guard lock(mutex_);
        if (idle_.size() < keep_)
            idle_.push_back(t);
        else
            free_(t);
    }

private:
    std::size_t keep_;
    std::function<T*()> load_;
    std::function<void(T*)> free_;
    std::mutex mutex_;
    std::vector<T*> idle_;
};

} // namespace vx
