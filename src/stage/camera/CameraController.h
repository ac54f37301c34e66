#pragma once
#include "base/Lifetime.h"
#include "base/DescribedError.h"
#include "model/StageSettingsEnums.h"
#include "platform/Camera.h"
#include "base/LatestSlot.h"
#include "base/SerialQueue.h"
#include "platform/Vision.h"
#include "stage/layers/Layer.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointF>
#include <QString>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace vx {

struct Platform;

// A camera failure with its description for the status line.
class CameraError : public DescribedError {
public:
    enum class Kind { denied, noCamera };
    explicit CameraError(Kind kind);
    CameraError(Kind kind, const QString& description);
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// The presenter's camera for the bubble on stage. It runs one capture session with the chosen camera
// and offers two layers: the live picture and the picture with the background blurred or cut out.
// Session work runs on the "velantrix.camera" queue, frame analysis on "velantrix.face"; only the
// newest frame waits for either, and only the newest treated picture for the main thread, so work
// that falls behind skips frames instead of lagging or piling them up.
class CameraController {
public:
    struct Device {
        QString id;
        QString name;
        bool operator==(const Device&) const = default;
    };

    explicit CameraController(const Platform& platform);
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // The live camera picture, mirrored through its transform while `mirrored` is on.
    const Layer::Ptr previewLayer;
    // Frames with the background treated; shown instead of the live picture while a background mode is on.
    const Layer::Ptr processedLayer;
    // Where the face is, in fractions of the unmirrored picture (y from the top); main thread.
    std::function<void(QPointF)> onFace;
    // Width over height of a newly configured camera; main thread.
    std::function<void(double)> onAspect;
    // The running camera stopped on its own (unplugged, taken away); main thread. The session is
    // already cleaned up: the owner turns the camera off and shows the description.
    std::function<void(const CameraError&)> onError;

    // Read by the frame analysis on its own thread, hence the lock.
    bool mirrored() const;
    void setMirrored(bool on);
    bool tracksFace() const;
    void setTracksFace(bool on);
    StageSettingsTypes::CameraBackground backgroundMode() const;
    void setBackgroundMode(StageSettingsTypes::CameraBackground mode);

    // Returns once the camera runs; an empty id or one of a camera that is gone means the default
    // camera. Throws CameraError, or the system's error (a std::exception) for the camera itself.
    QCoro::Task<> start(QString deviceID);
    // Returns at once; the session stops on the camera queue.
    void stop();
    // Empties processedLayer on the main thread; callable from any thread.
    void clearProcessed();
    QList<Device> availableCameras() const;

private:
    using Background = StageSettingsTypes::CameraBackground;
    struct Switches {
        Background mode = Background::off;
        bool mirrored = true;
        bool tracksFace = false;
        quint64 generation = 0; // moves with every change of mode or mirroring
    };
    struct Configured {
        QSize newCameraSize; // empty unless the session was set up for another camera
    };

    Switches switches() const;
    void applyMirroring();
    // Runs fn on the main thread unless the controller is gone by then.
    void toMain(std::function<void()> fn) const;

    // "velantrix.camera"
    Configured configureSession(const QString& deviceID);
    void dropInput();
    // Backend threads.
    void frameArrived(CameraFrame frame);
    void cameraFailed(const CameraFailure& failure);
    // "velantrix.face"
    void analyseNext();
    void analyseFrame(const CameraFrame& frame);
    QImage compositeBackground(const QImage& image, const QImage& mask, Background mode, bool mirror);
    // Main thread.
    void showPreview();
    void showProcessed();
    void cameraLost(const CameraFailure& failure);

    std::shared_ptr<Camera> cameras_;
    Lifetime lifetime_;
    const Lifetime::Token aliveToken_ = lifetime_.token(); // a copy threads may read

    mutable std::mutex lock_;
    bool mirrored_ = true;
    bool tracksFace_ = false;
    Background backgroundMode_ = Background::off;
    quint64 generation_ = 0;

    // Main thread.
    bool connected_ = false; // a camera has run, so mirroring applies to the preview
    bool previewOn_ = false;

    // "velantrix.camera" only.
    std::unique_ptr<CameraSession> session_;
    std::optional<QString> currentDeviceID_;

    // "velantrix.face" only.
    std::unique_ptr<FrameAnalyser> analyser_;
    double lastLook_ = 0;
    std::optional<quint64> treatedGeneration_; // of the last treated frame
    std::optional<double> lastMasked_;         // when the person was last found since then

    struct Processed {
        QImage image;
        quint64 generation = 0;
    };
    LatestSlot<CameraFrame> previewSlot_;
    LatestSlot<CameraFrame> analysisSlot_;
    // Only the newest treated picture waits for the main thread: each is a whole frame.
    LatestSlot<Processed> processedSlot_;
    std::unique_ptr<SerialQueue> queue_;
    std::unique_ptr<SerialQueue> faceQueue_;
};

} // namespace vx
