#include "base/SerialQueue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx {

namespace {
class ThreadQueue final : public SerialQueue {
public:
    explicit ThreadQueue(QString label) : label_(std::move(label)), thread_([this] { run(); }) {
        pthread_setname_np(thread_.native_handle(), label_.left(15).toUtf8().constData());
    }
    ~ThreadQueue() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    QString label() const override { return label_; }
    void post(std::function<void()> job) override {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        wake_.notify_all();
    }
    void drain() override {
        std::mutex doneMutex;
        std::condition_variable doneWake;
        bool done = false;
        post([&] {
            std::lock_guard lock(doneMutex);
            done = true;
            doneWake.notify_all();
        });
        std::unique_lock lock(doneMutex);
        doneWake.wait(lock, [&] { return done; });
    }

private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return; // stopping with nothing left
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
} // namespace

std::unique_ptr<SerialQueue> makeThreadQueue(const QString& label) {
    return std::make_unique<ThreadQueue>(label);
}

void ManualQueue::drain() {
    while (!jobs_.empty()) {
        auto jobs = std::move(jobs_);
        jobs_.clear();
        for (auto& job : jobs)
            job();
    }
}

} // namespace vx
