#include "RecognitionThreads.h"

#include <algorithm>

namespace vx {

namespace {
class Task final : public SpeechTask {
public:
    explicit Task(std::shared_ptr<RecognitionState> state) : state_(std::move(state)) {}
    ~Task() override { state_->cancel(); }
    void cancel() override { state_->cancel(); }

private:
    std::shared_ptr<RecognitionState> state_;
};
} // namespace

RecognitionThreads::~RecognitionThreads() {
    std::lock_guard lock(mutex_);
    for (Running& r : running_)
        r.state->cancel();
    for (Running& r : running_)
        r.thread.join();
}

std::unique_ptr<SpeechTask> RecognitionThreads::start(SpeechHandler handler,
                                                      std::function<void(RecognitionState&)> work) {
    auto state = std::make_shared<RecognitionState>(std::move(handler));
    std::lock_guard lock(mutex_);
    // Threads that have finished are joined here, so they never pile up.
    for (Running& r : running_)
        if (r.state->finished) r.thread.join();
    std::erase_if(running_, [](const Running& r) { return !r.thread.joinable(); });
    running_.push_back({std::thread([state, work = std::move(work)] {
                            work(*state);
                            state->finished = true;
                        }),
                        state});
    // Names longer than 15 characters are refused.
    pthread_setname_np(running_.back().thread.native_handle(), "velantrix.hear");
    return std::make_unique<Task>(state);
}

} // namespace vx
