#pragma once
#include "platform/SpeechRecognizer.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vx {

// What a recognition's thread shares with its task: the handler, until the task is cancelled.
class RecognitionState {
public:
    explicit RecognitionState(SpeechHandler handler) : handler_(std::move(handler)) {}
    void deliver(const SpeechUpdate& update) {
        std::lock_guard lock(mutex_);
        if (!cancelled_ && handler_) handler_(update);
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        handler_ = nullptr;
    }
    bool cancelled() const { return cancelled_; }
    std::atomic<bool> finished{false};

private:
    std::mutex mutex_;
    std::atomic<bool> cancelled_{false};
    SpeechHandler handler_;
};

// One thread per running recognition. A recognition ends by itself; whatever still runs when the
// owner goes is cancelled and waited for.
class RecognitionThreads {
public:
    RecognitionThreads() = default;
    RecognitionThreads(const RecognitionThreads&) = delete;
    RecognitionThreads& operator=(const RecognitionThreads&) = delete;
    ~RecognitionThreads();

    // Runs `work` on a thread of its own; it returns soon after the state is cancelled.
    std::unique_ptr<SpeechTask> start(SpeechHandler handler, std::function<void(RecognitionState&)> work);

private:
    struct Running {
        std::thread thread;
        std::shared_ptr<RecognitionState> state;
    };
    std::mutex mutex_;
    std::vector<Running> running_;
};

} // namespace vx
