#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "stage/camera/CameraController.h"
#include "stage/layers/Layer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <memory>
#include <optional>

namespace vx {

class StageSettings;
class StageView;

// The camera as the stage model drives it: started, stopped and restarted on another device as
// the settings ask, its picture in the stage's bubble, and the framing that follows the
// presenter's face. Main thread only.
class CameraControl {
public:
    // What the camera needs of the model.
    class Host : public virtual StageHost {
    public:
        // The cameras offered in the settings window.
        virtual void setCameras(QList<CameraController::Device> devices) = 0;
        virtual void saveLastSetup() = 0;

    protected:
        ~Host() = default;
    };

    CameraControl(Host& host, StageSettings& settings, CameraController& camera);

    // Starts, stops or moves the camera to another device as the settings ask, and passes the
    // camera settings on to it.
    void apply();
    // The camera's reports.
    void followFace(double x, double y);
    void aspectChanged(double aspect);
    // The running camera stopped on its own (unplugged, taken by another program): the switch goes
    // off as if the presenter had turned it off, and the status line says why.
    void failed(const QString& description);
    // The presenter dragged the bubble to `x`, `y` (fractions of the stage, y from the top).
    void moved(double x, double y);

    bool running() const { return running_; }
    const QString& deviceInUse() const { return deviceInUse_; }
    bool gliding() const { return faceGliding_; }

private:
    QCoro::Task<> start();
    Layer::Ptr picture() const;

    Host& host_;
    StageSettings& settings_;
    CameraController& camera_;
    bool running_ = false;
    QString deviceInUse_;
    QPointF faceTarget_{0.5, 0.5};
    bool faceGliding_ = false;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
