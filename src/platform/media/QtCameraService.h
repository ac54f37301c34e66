#pragma once
#include "platform/Camera.h"

#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThread;

namespace vx {

// Cameras through Qt Multimedia. The Qt camera objects live on a thread of their own, where the device
// list is also read (the first read takes about a second), so neither reading it nor starting a camera
// blocks the main thread. Linux has no per-application camera permission: whether the presenter may
// use a camera shows when it is opened.
class QtCameraService final : public Camera {
public:
    QtCameraService();
    ~QtCameraService() override;

    void whenListed(std::function<void()> ready) override;
    QList<CameraInfo> devices() override;
    QString defaultDevice() override;
    CameraAccess access() override { return CameraAccess::authorized; }
    void requestAccess(std::function<void(bool)> done) override;
    std::unique_ptr<CameraSession> makeSession(FrameHandler onFrame, FailureHandler onFailure) override;

private:
    void readDevices(); // on the thread

    std::unique_ptr<QThread> thread_;
    QObject* home_ = nullptr; // lives on thread_
    std::mutex mutex_;
    bool listed_ = false;
    QList<CameraInfo> devices_;
    QString defaultId_;
    std::vector<std::function<void()>> waiting_;
};

} // namespace vx
