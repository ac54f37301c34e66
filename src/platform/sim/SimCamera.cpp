#include "platform/sim/SimCamera.h"
#include "base/Async.h"

#include <QPainter>
#include <algorithm>

namespace vx {

class SimCamera::Session final : public CameraSession {
public:
    Session(SimCamera* owner, int id) : owner_(owner), id_(id) {}
    ~Session() override {
        QMutexLocker lock(&owner_->mutex_);
        owner_->sessions_.erase(id_);
    }

    QString inputDevice() const override {
        QMutexLocker lock(&owner_->mutex_);
        return entry().input;
    }
    void removeInput() override {
        QMutexLocker lock(&owner_->mutex_);
        entry().input.clear();
        entry().running = false;
        owner_->log_ << QStringLiteral("remove");
    }
    bool addInput(const QString& deviceId) override {
        QMutexLocker lock(&owner_->mutex_);
        if (owner_->nextOpenFailure_) {
            const CameraFailure failure = *owner_->nextOpenFailure_;
            owner_->nextOpenFailure_.reset();
            throw failure;
        }
        if (!owner_->known(deviceId))
            throw CameraFailure(CameraFailure::Code::gone, QStringLiteral("No such camera."));
        if (owner_->refuseInputs_) {
            owner_->log_ << QStringLiteral("refuse ") + deviceId;
            return false;
        }
        entry().input = deviceId;
        owner_->log_ << QStringLiteral("add ") + deviceId;
        return true;
    }
    QSize frameSize() const override {
        QMutexLocker lock(&owner_->mutex_);
        const auto it = owner_->sizes_.find(entry().input);
        return it != owner_->sizes_.end() ? it->second : QSize(1280, 720);
    }
    bool isRunning() const override {
        QMutexLocker lock(&owner_->mutex_);
        return entry().running;
    }
    void startRunning() override {
        QMutexLocker lock(&owner_->mutex_);
        if (entry().input.isEmpty())
            throw CameraFailure(CameraFailure::Code::failed, QStringLiteral("The session has no camera."));
        if (owner_->nextStartFailure_) {
            const CameraFailure failure = *owner_->nextStartFailure_;
            owner_->nextStartFailure_.reset();
            throw failure;
        }
        entry().running = true;
        owner_->log_ << QStringLiteral("start");
    }
    void stopRunning() override {
        QMutexLocker lock(&owner_->mutex_);
        entry().running = false;
        owner_->log_ << QStringLiteral("stop");
    }
    void cancelStart() override {}

private:
    Entry& entry() const { return owner_->sessions_.at(id_); }
    SimCamera* owner_;
    int id_;
};

bool SimCamera::known(const QString& deviceId) const {
    return std::any_of(devices_.begin(), devices_.end(),
                       [&](const CameraInfo& d) { return d.id == deviceId; });
}

// The scripted list is always known.
void SimCamera::whenListed(std::function<void()> ready) {
    ready();
}

QList<CameraInfo> SimCamera::devices() {
    QMutexLocker lock(&mutex_);
    return devices_;
}

QString SimCamera::defaultDevice() {
    QMutexLocker lock(&mutex_);
    return defaultId_;
}

CameraAccess SimCamera::access() {
    QMutexLocker lock(&mutex_);
    return access_;
}

void SimCamera::requestAccess(std::function<void(bool)> done) {
    bool granted = false;
    {
        QMutexLocker lock(&mutex_);
        ++accessRequests_;
        granted = grantWhenAsked_;
        access_ = granted ? CameraAccess::authorized : CameraAccess::denied;
    }
    onMain([done = std::move(done), granted] { done(granted); });
}

std::unique_ptr<CameraSession> SimCamera::makeSession(FrameHandler onFrame, FailureHandler onFailure) {
    QMutexLocker lock(&mutex_);
    const int id = nextId_++;
    sessions_.emplace(id, Entry{{}, false, std::move(onFrame), std::move(onFailure)});
    return std::make_unique<Session>(this, id);
}

void SimCamera::setDevices(QList<CameraInfo> devices, QString defaultId) {
    QMutexLocker lock(&mutex_);
    devices_ = std::move(devices);
    defaultId_ = std::move(defaultId);
}

void SimCamera::setFrameSize(const QString& deviceId, QSize size) {
    QMutexLocker lock(&mutex_);
    sizes_[deviceId] = size;
}

void SimCamera::setAccess(CameraAccess state, bool grantWhenAsked) {
    QMutexLocker lock(&mutex_);
    access_ = state;
    grantWhenAsked_ = grantWhenAsked;
}

int SimCamera::accessRequests() const {
    QMutexLocker lock(&mutex_);
    return accessRequests_;
}

void SimCamera::failNextOpen(CameraFailure failure) {
    QMutexLocker lock(&mutex_);
    nextOpenFailure_ = std::move(failure);
}

void SimCamera::failNextStart(CameraFailure failure) {
    QMutexLocker lock(&mutex_);
    nextStartFailure_ = std::move(failure);
}

void SimCamera::setRefusesInputs(bool refuse) {
    QMutexLocker lock(&mutex_);
    refuseInputs_ = refuse;
}

// Handlers run under the lock, so a session destroyed on another thread never sees one afterwards.
void SimCamera::feed(const QImage& image, double time) {
    QMutexLocker lock(&mutex_);
    for (auto& [id, e] : sessions_)
        if (e.running && e.onFrame) e.onFrame(CameraFrame{image, time});
}

void SimCamera::unplug(const QString& deviceId) {
    QMutexLocker lock(&mutex_);
    devices_.erase(std::remove_if(devices_.begin(), devices_.end(),
                                  [&](const CameraInfo& d) { return d.id == deviceId; }),
                   devices_.end());
    if (defaultId_ == deviceId) defaultId_ = devices_.isEmpty() ? QString() : devices_.front().id;
    const CameraFailure gone(CameraFailure::Code::gone, QStringLiteral("The camera was unplugged."));
    for (auto& [id, e] : sessions_) {
        if (e.input != deviceId) continue;
        const bool wasRunning = e.running;
        e.running = false;
        if (wasRunning && e.onFailure) e.onFailure(gone);
    }
}

QStringList SimCamera::log() const {
    QMutexLocker lock(&mutex_);
    return log_;
}

QImage SimCamera::pattern(QSize size, int n) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor::fromHsv((n * 23) % 360, 160, 220));
    g.setColorAt(1, QColor::fromHsv((n * 23 + 180) % 360, 160, 120));
    p.fillRect(image.rect(), g);
    return image;
}

} // namespace vx
