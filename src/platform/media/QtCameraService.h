#pragma once
#include "platform/Camera.h"

#include <memory>

class QThread;

namespace vx {

// Cameras through Qt Multimedia. The Qt camera objects live on a thread of their own, so starting a
// camera blocks neither the main thread nor anything but the caller that waits for it. Linux has no
// per-application camera permission: whether the presenter may use a camera shows when it is opened.
class QtCameraService final : public Camera {
public:
    QtCameraService();
    ~QtCameraService() override;

    QList<CameraInfo> devices() override;
    QString defaultDevice() override;
    CameraAccess access() override { return CameraAccess::authorized; }
    void requestAccess(std::function<void(bool)> done) override;
    std::unique_ptr<CameraSession> makeSession(FrameHandler onFrame, FailureHandler onFailure) override;

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace vx
