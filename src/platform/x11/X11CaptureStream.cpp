#include "X11CaptureStream.h"

#include "X11CaptureWorker.h"
#include "platform/OffMain.h"

#include <QCoreApplication>
#include <QThread>

namespace vx::x11 {

namespace {

CaptureTarget targetFor(const ContentFilter& filter) {
    CaptureTarget t;
    t.kind = filter.kind();
    if (t.kind == ContentFilter::Kind::Window) {
        t.window = filter.capturedWindow().windowID;
        return t;
    }
    t.displayID = filter.capturedDisplay().displayID;
    t.display = filter.capturedDisplay().pixelFrame;
    if (t.kind == ContentFilter::Kind::DisplayExcludingApplications) {
        // The stage never shows itself.
        t.excludedPids.insert(QCoreApplication::applicationPid());
        for (const RunningApplication& app : filter.excludedApplications())
            if (app.pid > 0) t.excludedPids.insert(app.pid);
    } else {
        for (const CaptureWindow& w : filter.includedWindows()) t.included.push_back(w.windowID);
    }
    return t;
}

CaptureSettings settingsFor(const StreamConfiguration& c, const ContentFilter& filter) {
    CaptureSettings s;
    s.size = QSize(c.width, c.height);
    s.scalesToFit = c.scalesToFit;
    s.cursor = c.showsCursor;
    s.intervalMs = int(std::lround(std::max(0.0, c.minimumFrameInterval) * 1000));
    if (c.sourceRect) {
        const double k = filter.pointPixelScale();
        const QRectF r = *c.sourceRect;
        s.crop = QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k).toRect();
    }
    return s;
}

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
        QMetaObject::invokeMethod(worker, [worker] { worker->stop(); }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
        delete worker_;
    }

    QCoro::Task<> startCapture() override {
        auto self = shared_from_this();
        const CaptureTarget target = targetFor(filter_);
        const CaptureSettings settings = settingsFor(configuration_, filter_);
        X11CaptureWorker* worker = worker_;
        auto op = offMain(post(), [worker, target, settings] { worker->start(target, settings); });
        co_await op;
    }

    QCoro::Task<> updateConfiguration(StreamConfiguration configuration) override {
        auto self = shared_from_this();
        const CaptureSettings settings = settingsFor(configuration, filter_);
        X11CaptureWorker* worker = worker_;
        auto op = offMain(post(), [worker, settings] { worker->configure(settings); });
        co_await op;
        configuration_ = std::move(configuration);
    }

    QCoro::Task<> updateContentFilter(ContentFilter filter) override {
        auto self = shared_from_this();
        const CaptureTarget target = targetFor(filter);
        // The source rectangle is in points of the new content.
        const CaptureSettings settings = settingsFor(configuration_, filter);
        X11CaptureWorker* worker = worker_;
        auto op = offMain(post(), [worker, target, settings] { worker->retarget(target, settings); });
        co_await op;
        filter_ = std::move(filter);
    }

    QCoro::Task<> stopCapture() override {
        auto self = shared_from_this();
        X11CaptureWorker* worker = worker_;
        auto op = offMain(post(), [worker] { worker->stop(); });
        co_await op;
    }

private:
    std::function<void(std::function<void()>)> post() {
        X11CaptureWorker* worker = worker_;
        return [worker](std::function<void()> job) {
            QMetaObject::invokeMethod(worker, std::move(job), Qt::QueuedConnection);
        };
    }

    ContentFilter filter_;
    StreamConfiguration configuration_;
    QThread thread_;
    X11CaptureWorker* worker_; // lives on thread_
};

} // namespace

std::shared_ptr<CaptureStream> makeX11CaptureStream(ContentFilter filter, StreamConfiguration configuration,
                                                    StreamHandlers handlers) {
    return std::make_shared<X11CaptureStream>(std::move(filter), std::move(configuration), std::move(handlers));
}

} // namespace vx::x11
