#include "platform/x11/X11CaptureStream.h"

#include "platform/x11/X11CaptureWorker.h"
#include "platform/x11/X11Desktop.h"
#include "base/OffMain.h"

#include <QCoreApplication>
#include <QThread>

namespace vx::x11 {

namespace {

class X11CaptureStream final : public CaptureStream, public std::enable_shared_from_this<X11CaptureStream> {
public:
    X11CaptureStream(ContentFilter filter, StreamConfiguration configuration, StreamHandlers handlers)
        : filter_(std::move(filter)), configuration_(std::move(configuration)),
          worker_(new X11CaptureWorker(std::move(handlers))) {
        thread_.setObjectName(QStringLiteral("velantrix.frames"));
        worker_->moveToThread(&thread_);
        thread_.start();
    }

    ~X11CaptureStream() override {
        X11CaptureWorker* worker = worker_;
        QMetaObject::invokeMethod(
            worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete worker_;
    }

    QCoro::Task<> startCapture() override {
        const CaptureTarget target = CaptureTarget::from(filter_);
        const CaptureSettings settings = CaptureSettings::from(configuration_, filter_);
        auto step = onWorker([target, settings](X11CaptureWorker& w) { w.start(target, settings); });
        co_await step;
    }

    QCoro::Task<> updateConfiguration(StreamConfiguration configuration) override {
        auto self = shared_from_this();
        const CaptureSettings settings = CaptureSettings::from(configuration, filter_);
        auto step = onWorker([settings](X11CaptureWorker& w) { w.configure(settings); });
        co_await step;
        configuration_ = std::move(configuration);
    }

    QCoro::Task<> updateContentFilter(ContentFilter filter) override {
        auto self = shared_from_this();
        const CaptureTarget target = CaptureTarget::from(filter);
        // The source rectangle is in points of the new content.
        const CaptureSettings settings = CaptureSettings::from(configuration_, filter);
        auto step = onWorker([target, settings](X11CaptureWorker& w) { w.retarget(target, settings); });
        co_await step;
        filter_ = std::move(filter);
    }

    QCoro::Task<> stopCapture() override {
        auto step = onWorker([](X11CaptureWorker& w) { w.stop(); });
        co_await step;
    }

private:
    // Runs a job on the capture thread and resumes here with its outcome.
    QCoro::Task<> onWorker(std::function<void(X11CaptureWorker&)> job) {
        auto self = shared_from_this();
        X11CaptureWorker* worker = worker_;
        auto post = [worker](std::function<void()> run) {
            QMetaObject::invokeMethod(worker, std::move(run), Qt::QueuedConnection);
        };
        auto op = offMain(post, [worker, job] { job(*worker); });
        co_await op;
    }

    ContentFilter filter_;
    StreamConfiguration configuration_;
    QThread thread_;
    X11CaptureWorker* worker_; // lives on thread_
};

} // namespace

std::shared_ptr<CaptureStream> makeX11CaptureStream(ContentFilter filter, StreamConfiguration configuration,
                                                    StreamHandlers handlers) {
    return std::make_shared<X11CaptureStream>(std::move(filter), std::move(configuration),
                                              std::move(handlers));
}

} // namespace vx::x11

namespace vx {

X11FrameProbe::X11FrameProbe(const ContentFilter& filter, const StreamConfiguration& configuration)
    : worker_(std::make_unique<x11::X11CaptureWorker>(StreamHandlers{})) {
    worker_->start(x11::CaptureTarget::from(filter), x11::CaptureSettings::from(configuration, filter));
}

X11FrameProbe::~X11FrameProbe() {
    worker_->stop();
}

QImage X11FrameProbe::frame() {
    return worker_->frameNow();
}

} // namespace vx
