#include "core/CameraControl.h"

#include "base/Async.h"
#include "model/StageSettings.h"
#include "stage/StageView.h"

#include <cmath>

namespace vx {

CameraControl::CameraControl(Host& host, StageSettings& settings, CameraController& camera)
    : host_(host), settings_(settings), camera_(camera) {}

void CameraControl::apply() {
    StageSettings& s = settings_;
    StageView* view = host_.stageView();
    camera_.setTracksFace(s.cameraCentre());
    if (!s.cameraCentre() && view) view->setCameraFocus(QPointF(0.5, 0.5), true);
    camera_.setBackgroundMode(s.cameraBackground());
    if (s.cameraBackground() == StageSettings::CameraBackground::off) camera_.clearProcessed();
    camera_.setMirrored(s.cameraMirror());

    const bool deviceChanged = s.cameraOn() && running_ && deviceInUse_ != s.cameraDeviceID();
    if (running_ != s.cameraOn() || deviceChanged) {
        running_ = s.cameraOn();
        host_.saveLastSetup();
        if (s.cameraOn()) {
            deviceInUse_ = s.cameraDeviceID();
            spawn(start(), "camera start");
            return;
        }
        camera_.stop();
        if (view && view->cameraPreview()) view->setCameraPreview(nullptr);
        if (s.soloOn()) s.setSoloOn(false);
        return;
    }
    if (running_ && view) view->setCameraPreview(picture());
}

Layer::Ptr CameraControl::picture() const {
    return camera_.backgroundMode() != StageSettings::CameraBackground::off ? camera_.processedLayer
                                                                            : camera_.previewLayer;
}

QCoro::Task<> CameraControl::start() {
    const auto alive = lifetime_.token();
    QString failure;
    try {
        co_await camera_.start(settings_.cameraDeviceID());
    } catch (const CameraError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    if (!failure.isEmpty()) {
        host_.setErrorMessage(failure);
        running_ = false;
        // "Just me" has no picture without the camera, and the setup saved when the switch went
        // on must not offer a camera that never ran.
        if (settings_.soloOn()) settings_.setSoloOn(false);
        settings_.setCameraOn(false);
        host_.saveLastSetup();
        co_return;
    }
    // Switched off while the camera was starting.
    if (!settings_.cameraOn()) {
        camera_.stop();
        co_return;
    }
    if (StageView* view = host_.stageView()) view->setCameraPreview(picture());
    host_.setCameras(camera_.availableCameras());
}

void CameraControl::failed(const QString& description) {
    host_.setErrorMessage(description);
    settings_.setCameraOn(false);
}

void CameraControl::moved(double x, double y) {
    settings_.setCameraCustom(QPointF(x, y));
    settings_.setCameraCorner(StageSettings::Corner::custom);
}

void CameraControl::aspectChanged(double aspect) {
    if (StageView* view = host_.stageView()) view->setCameraVideoAspect(aspect);
}

void CameraControl::followFace(double x, double y) {
    StageView* view = host_.stageView();
    if (!settings_.cameraCentre() || !view) return;
    faceTarget_ = 0.7 * faceTarget_ + 0.3 * QPointF(x, y);
    const QPointF focus = view->cameraFocus();
    const QPointF d = faceTarget_ - focus;
    const double dist = std::hypot(d.x(), d.y());
    // Still until the face is clearly elsewhere, then glide until it is nearly there.
    if (faceGliding_) {
        if (dist <= 0.006) {
            faceGliding_ = false;
            return;
        }
    } else {
        if (dist <= 0.05) return;
        faceGliding_ = true;
    }
    view->setCameraFocus(focus + 0.1 * d, true);
}

} // namespace vx
