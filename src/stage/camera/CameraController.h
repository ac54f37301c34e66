#pragma once
#include "model/StageSettingsEnums.h"
#include "stage/layers/Layer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace vx {

// A camera failure with its description for the status line.
class CameraError : public std::runtime_error {
public:
    enum class Kind { denied, noCamera };
    explicit CameraError(Kind kind);
    Kind kind() const { return kind_; }
    QString description() const;

private:
    Kind kind_;
};

// The presenter's camera as the stage model drives it: two layers for the stage (the live
// picture and the picture with the background treated) and the flags its frame analysis reads.
// This version has no camera support: `start` fails with the no-camera error, so the model
// switches the camera off and says why, and no camera is listed.
class CameraController {
public:
    struct Device {
        QString id;
        QString name;
        bool operator==(const Device&) const = default;
    };

    CameraController();

    const Layer::Ptr previewLayer;
    const Layer::Ptr processedLayer;
    std::function<void(QPointF)> onFace;
    std::function<void(double)> onAspect;

    // Read by the frame analysis on its own thread, hence the lock.
    bool mirrored() const;
    void setMirrored(bool on);
    bool tracksFace() const;
    void setTracksFace(bool on);
    StageSettingsTypes::CameraBackground backgroundMode() const;
    void setBackgroundMode(StageSettingsTypes::CameraBackground mode);

    // Throws CameraError.
    QCoro::Task<> start(QString deviceID);
    void stop();
    // Drops the last treated picture.
    void clearProcessed();
    QList<Device> availableCameras() const;

private:
    mutable std::mutex lock_;
    bool mirrored_ = true;
    bool tracksFace_ = false;
    StageSettingsTypes::CameraBackground backgroundMode_ = StageSettingsTypes::CameraBackground::off;
};

} // namespace vx
