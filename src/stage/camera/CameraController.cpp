#include "stage/camera/CameraController.h"

namespace vx {

CameraError::CameraError(Kind kind)
    : std::runtime_error(kind == Kind::denied ? "camera denied" : "no camera"), kind_(kind) {}

QString CameraError::description() const {
    if (kind_ == Kind::denied)
        return QStringLiteral(
            "Camera access is off. Turn it on in System Settings, Privacy & Security, Camera.");
    return QStringLiteral("No camera found.");
}

CameraController::CameraController() : previewLayer(Layer::make()), processedLayer(Layer::make()) {
    previewLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
    processedLayer->setContentsGravity(ContentsGravity::resizeAspectFill);
}

bool CameraController::mirrored() const {
    std::lock_guard g(lock_);
    return mirrored_;
}

void CameraController::setMirrored(bool on) {
    std::lock_guard g(lock_);
    mirrored_ = on;
}

bool CameraController::tracksFace() const {
    std::lock_guard g(lock_);
    return tracksFace_;
}

void CameraController::setTracksFace(bool on) {
    std::lock_guard g(lock_);
    tracksFace_ = on;
}

StageSettingsTypes::CameraBackground CameraController::backgroundMode() const {
    std::lock_guard g(lock_);
    return backgroundMode_;
}

void CameraController::setBackgroundMode(StageSettingsTypes::CameraBackground mode) {
    std::lock_guard g(lock_);
    backgroundMode_ = mode;
}

QCoro::Task<> CameraController::start(QString) {
    throw CameraError(CameraError::Kind::noCamera);
    co_return;
}

void CameraController::stop() {}

void CameraController::clearProcessed() {
    processedLayer->setContents(QImage());
}

QList<CameraController::Device> CameraController::availableCameras() const {
    return {};
}

} // namespace vx
