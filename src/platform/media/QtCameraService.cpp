#include "platform/media/QtCameraService.h"
#include "base/Async.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QThread>
#include <QVideoFrame>
#include <QVideoSink>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace vx {

namespace {

using Code = CameraFailure::Code;

// A USB camera can take a few seconds to power up; longer than this it is not coming.
constexpr auto kStartTimeout = std::chrono::seconds(8);

double monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

std::optional<QCameraDevice> findDevice(const QString& id) {
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        if (QString::fromUtf8(d.id()) == id) return d;
    return std::nullopt;
}

CameraFailure failureFor(int error, const QString& what) {
    switch (error) {
    case EACCES:
    case EPERM:
        return CameraFailure(Code::denied, what);
    case EBUSY:
        return CameraFailure(Code::busy, what);
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return CameraFailure(Code::gone, what);
    default:
        return CameraFailure(Code::failed, what);
    }
}

// Qt reports a camera that will not start only as text; these are the words its backends use.
CameraFailure failureFromText(const QString& text) {
    if (text.contains(QLatin1String("busy"), Qt::CaseInsensitive)) return failureFor(EBUSY, text);
    if (text.contains(QLatin1String("permission"), Qt::CaseInsensitive)) return failureFor(EACCES, text);
    if (text.contains(QLatin1String("no camera"), Qt::CaseInsensitive)) return failureFor(ENODEV, text);
    return CameraFailure(Code::failed, text);
}

// Opening the device node tells access refused and busy apart before the media pipeline hides why.
void probeNode(const QString& id) {
    if (!id.startsWith(QLatin1String("/dev/"))) return;
    const int fd = ::open(id.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    const int error = errno;
    if (error == EACCES || error == EPERM || error == EBUSY || error == ENOENT || error == ENODEV ||
        error == ENXIO)
        throw failureFor(error, QString::fromLocal8Bit(strerror(error)));
}

// The largest format up to 720 lines that keeps 24 frames a second: enough for the bubble, and the
// background treatment stays affordable.
std::optional<QCameraFormat> preferredFormat(const QCameraDevice& device) {
    std::optional<QCameraFormat> best;
    auto area = [](const QCameraFormat& f) { return f.resolution().width() * f.resolution().height(); };
    for (const QCameraFormat& f : device.videoFormats()) {
        if (f.resolution().height() > 720 || f.maxFrameRate() < 24) continue;
        if (!best || area(f) > area(*best)) best = f;
    }
    return best;
}

class Session final : public CameraSession {
public:
    Session(QThread* thread, Camera::FrameHandler onFrame, Camera::FailureHandler onFailure)
        : onFrame_(std::move(onFrame)), onFailure_(std::move(onFailure)) {
        home_ = new QObject;
        home_->moveToThread(thread);
    }

    ~Session() override {
        cancelStart();
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        // Deleted on its own thread, and waited for, so no signal reaches this object afterwards.
        QObject* home = home_;
        QMetaObject::invokeMethod(
            home, [home] { delete home; }, Qt::BlockingQueuedConnection);
    }

    QString inputDevice() const override {
        std::lock_guard lock(mutex_);
        return device_;
    }

    void removeInput() override {
        onHome([this] { dropCamera(); });
    }

    bool addInput(const QString& deviceId) override {
        removeInput();
        std::optional<QCameraDevice> device;
        onHome([&] { device = findDevice(deviceId); });
        if (!device) throw CameraFailure(Code::gone, QStringLiteral("The camera is not connected."));
        probeNode(deviceId);
        onHome([&] {
            camera_ = new QCamera(*device, home_);
            if (const auto format = preferredFormat(*device)) camera_->setCameraFormat(*format);
            QObject::connect(camera_, &QCamera::errorOccurred, home_,
                             [this](QCamera::Error, const QString& text) { failed(failureFromText(text)); });
            QObject::connect(camera_, &QCamera::activeChanged, home_, [this](bool active) {
                if (!active && !stopping_)
                    failed(CameraFailure(Code::gone, QStringLiteral("The camera stopped.")));
            });
            capture_->setCamera(camera_);
            std::lock_guard lock(mutex_);
            device_ = deviceId;
            size_ = camera_->cameraFormat().resolution();
        });
        return true;
    }

    QSize frameSize() const override {
        std::lock_guard lock(mutex_);
        return size_;
    }

    bool isRunning() const override {
        std::lock_guard lock(mutex_);
        return running_;
    }

    void startRunning() override {
        {
            std::lock_guard lock(mutex_);
            if (device_.isEmpty())
                throw CameraFailure(Code::failed, QStringLiteral("The session has no camera."));
            starting_ = true;
            startFailure_.reset();
            firstFrame_ = false;
        }
        onHome([this] {
            stopping_ = false;
            camera_->start();
        });
        std::unique_lock lock(mutex_);
        const bool settled = woken_.wait_for(lock, kStartTimeout,
                                             [this] { return firstFrame_ || startFailure_ || cancelled_; });
        starting_ = false;
        if (firstFrame_ && !startFailure_) {
            running_ = true;
            return;
        }
        const CameraFailure failure =
            startFailure_ ? *startFailure_
            : cancelled_  ? CameraFailure(Code::failed, QStringLiteral("Stopped."))
                          : CameraFailure(Code::failed, QStringLiteral("The camera did not start."));
        (void)settled;
        lock.unlock();
        stopRunning();
        throw failure;
    }

    void stopRunning() override {
        {
            std::lock_guard lock(mutex_);
            running_ = false;
        }
        onHome([this] {
            stopping_ = true;
            if (camera_) camera_->stop();
        });
    }

    void cancelStart() override {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        woken_.notify_all();
    }

private:
    // Runs fn on the camera objects' thread and waits for it; the objects are made on first use, so a
    // session that never runs a camera costs nothing. Never called from that thread.
    void onHome(std::function<void()> fn) {
        QMetaObject::invokeMethod(
            home_,
            [this, &fn] {
                if (!capture_) makeObjects();
                fn();
            },
            Qt::BlockingQueuedConnection);
    }

    void makeObjects() {
        capture_ = new QMediaCaptureSession(home_);
        sink_ = new QVideoSink(home_);
        devices_ = new QMediaDevices(home_);
        capture_->setVideoSink(sink_);
        // Frames may arrive on a media thread; they are handed on where they arrive.
        QObject::connect(
            sink_, &QVideoSink::videoFrameChanged, home_,
            [this](const QVideoFrame& frame) { frameArrived(frame); }, Qt::DirectConnection);
        QObject::connect(devices_, &QMediaDevices::videoInputsChanged, home_, [this] {
            if (camera_ && !findDevice(inputDevice()))
                failed(CameraFailure(Code::gone, QStringLiteral("The camera was unplugged.")));
        });
    }

    // On the home thread.
    void dropCamera() {
        if (!camera_) return;
        stopping_ = true;
        capture_->setCamera(nullptr);
        delete camera_;
        camera_ = nullptr;
        std::lock_guard lock(mutex_);
        device_.clear();
        size_ = QSize();
        running_ = false;
    }

    // On the home thread: a start that waits hears of it; a running camera reports it once.
    void failed(const CameraFailure& failure) {
        std::lock_guard lock(mutex_);
        if (starting_) {
            startFailure_ = failure;
            woken_.notify_all();
            return;
        }
        if (!running_ || closed_) return;
        running_ = false;
        if (onFailure_) onFailure_(failure);
    }

    void frameArrived(const QVideoFrame& frame) {
        {
            std::lock_guard lock(mutex_);
            if (closed_ || (!running_ && !starting_)) return;
        }
        QImage image = frame.toImage();
        if (image.isNull()) return;
        if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
            image.format() != QImage::Format_ARGB32_Premultiplied)
            image = image.convertToFormat(QImage::Format_RGB32);
        std::lock_guard lock(mutex_);
        if (closed_) return;
        if (starting_ && !firstFrame_) {
            firstFrame_ = true;
            if (!size_.isValid()) size_ = image.size();
            woken_.notify_all();
        }
        if (onFrame_) onFrame_(CameraFrame{std::move(image), monotonicSeconds()});
    }

    Camera::FrameHandler onFrame_;
    Camera::FailureHandler onFailure_;
    QObject* home_ = nullptr;
    // Home-thread objects.
    QMediaCaptureSession* capture_ = nullptr;
    QVideoSink* sink_ = nullptr;
    QMediaDevices* devices_ = nullptr;
    QCamera* camera_ = nullptr;
    bool stopping_ = false;

    mutable std::mutex mutex_;
    std::condition_variable woken_;
    QString device_;
    QSize size_;
    bool running_ = false;
    bool starting_ = false;
    bool firstFrame_ = false;
    bool cancelled_ = false;
    bool closed_ = false;
    std::optional<CameraFailure> startFailure_;
};

} // namespace

QtCameraService::QtCameraService() : thread_(std::make_unique<QThread>()) {
    thread_->setObjectName(QStringLiteral("velantrix.camera.devices"));
    thread_->start();
    home_ = new QObject;
    home_->moveToThread(thread_.get());
    QMetaObject::invokeMethod(home_, [this] {
        auto* monitor = new QMediaDevices(home_);
        QObject::connect(monitor, &QMediaDevices::videoInputsChanged, home_, [this] { readDevices(); });
        readDevices();
    });
}

QtCameraService::~QtCameraService() {
    QObject* home = home_;
    QMetaObject::invokeMethod(
        home, [home] { delete home; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

void QtCameraService::readDevices() {
    QList<CameraInfo> list;
    for (const QCameraDevice& d : QMediaDevices::videoInputs())
        list << CameraInfo{QString::fromUtf8(d.id()), d.description()};
    const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(mutex_);
        devices_ = std::move(list);
        defaultId_ = fallback.isNull() ? QString() : QString::fromUtf8(fallback.id());
        listed_ = true;
        ready.swap(waiting_);
    }
    for (auto& fn : ready)
        onMain(std::move(fn));
}

void QtCameraService::whenListed(std::function<void()> ready) {
    {
        std::lock_guard lock(mutex_);
        if (!listed_) {
            waiting_.push_back(std::move(ready));
            return;
        }
    }
    onMain(std::move(ready));
}

QList<CameraInfo> QtCameraService::devices() {
    std::lock_guard lock(mutex_);
    return devices_;
}

QString QtCameraService::defaultDevice() {
    std::lock_guard lock(mutex_);
    return defaultId_;
}

void QtCameraService::requestAccess(std::function<void(bool)> done) {
    onMain([done = std::move(done)] { done(true); });
}

std::unique_ptr<CameraSession> QtCameraService::makeSession(FrameHandler onFrame, FailureHandler onFailure) {
    return std::make_unique<Session>(thread_.get(), std::move(onFrame), std::move(onFailure));
}

} // namespace vx
