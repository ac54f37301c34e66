#pragma once
// A worker object on a thread of its own, where it talks to the X server so that the main thread
// never waits for a reply. The worker is a QObject with start() and stop(), both run on its thread.
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <functional>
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

} // namespace vx::x11
