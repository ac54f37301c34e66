#pragma once
#include "base/SerialQueue.h"

#include <functional>
#include <memory>
#include <mutex>

namespace vx {

// Posts to a queue until its owner closes the gate; later jobs are dropped. Threads that may
// outlive the queue's owner (sound servers, analysis, recognisers) post through one of these.
class QueueGate {
public:
    explicit QueueGate(SerialQueue* queue) : queue_(queue) {}
    void post(std::function<void()> job) {
        std::lock_guard lock(mutex_);
        if (queue_) queue_->post(std::move(job));
    }
    void close() {
        std::lock_guard lock(mutex_);
        queue_ = nullptr;
    }

private:
    std::mutex mutex_;
    SerialQueue* queue_;
};

// A post function for offMain().
inline std::function<void(std::function<void()>)> postThrough(std::shared_ptr<QueueGate> gate) {
    return [gate = std::move(gate)](std::function<void()> job) { gate->post(std::move(job)); };
}

} // namespace vx
