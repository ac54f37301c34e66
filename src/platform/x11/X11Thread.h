#pragma once
// A worker object on a thread of its own, where it talks to the X server so that the main thread
// never waits for a reply. The worker is a QObject with start() and stop(), both run on its thread.
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace vx::x11 {

template <class Worker> class X11Thread {
public:
    template <class... Args>
    explicit X11Thread(const QString& name, Args&&... args)
        : worker_(new Worker(std::forward<Args>(args)...)) {
        thread_.setObjectName(name);
        worker_->moveToThread(&thread_);
        thread_.start();
        post([](Worker& w) { w.start(); });
    }
    // Runs the worker's stop() and waits for it: what it holds of the server is let go first.
    ~X11Thread() {
        Worker* worker = worker_;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete worker_;
    }
    X11Thread(const X11Thread&) = delete;
    X11Thread& operator=(const X11Thread&) = delete;

    // Runs `job` on the worker's thread, later.
    void post(std::function<void(Worker&)> job) {
        Worker* worker = worker_;
        QMetaObject::invokeMethod(
            worker, [worker, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
    }

private:
    QThread thread_;
    Worker* worker_; // lives on thread_
};

// What a worker learnt when it opened its connection (whether the server has what the service
// needs), told once from the worker's thread. The worker opens it as soon as it is made, so the
// answer is there long before the main thread asks; one asked sooner waits for it, briefly and
// only once: a server that does not answer counts as a no.
class OpenedAnswer {
public:
    void tell(bool yes) {
        {
            std::lock_guard lock(mutex_);
            answer_ = yes;
        }
        told_.notify_all();
    }
    bool get() {
        std::unique_lock lock(mutex_);
        if (!answer_ && !waited_)
            told_.wait_for(lock, std::chrono::seconds(2), [this] { return answer_.has_value(); });
        waited_ = true;
        return answer_.value_or(false);
    }

private:
    std::mutex mutex_;
    std::condition_variable told_;
    std::optional<bool> answer_;
    bool waited_ = false;
};

} // namespace vx::x11
