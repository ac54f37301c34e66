#pragma once
#include "base/DescribedError.h"
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

namespace vx {

// A camera the presenter can choose.
struct CameraInfo {
    QString id;
    QString name;
    bool operator==(const CameraInfo&) const = default;
};

// Why a camera could not be opened or stopped delivering, with a description fit for the status line.
class CameraFailure : public DescribedError {
public:
    enum class Code {
        gone,   // the device is not (or no longer) there
        denied, // the system does not let this user open it
        busy,   // another program holds it
        failed, // anything else; the description is the system's
    };
    CameraFailure(Code code, const QString& description) : DescribedError(description), code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

// Whether the presenter allowed this program to use cameras.
enum class CameraAccess { authorized, notDetermined, denied, restricted };

// One picture from a camera: 32-bit BGRA in memory (QImage RGB32 or ARGB32), and the time it was
// taken in seconds of the monotonic clock the program's Clock uses.
struct CameraFrame {
    QImage image;
    double time = 0;
};

// One capture session: at most one camera input, and frames delivered to the handlers given when it
// was made. The calls come from one thread at a time (never the main thread: opening and starting a
// camera may block); cancelStart may come from any thread.
class CameraSession {
public:
    virtual ~CameraSession() = default;

    // The device of the session's input; empty when it has none.
    virtual QString inputDevice() const = 0;
    // Drops the input (stopping the session when it runs).
    virtual void removeInput() = 0;
    // Opens the device as the session's only input. False when the session cannot take it, and it
    // then has no input. Throws CameraFailure when the device cannot be opened.
    virtual bool addInput(const QString& deviceId) = 0;
    // Size of the pictures the input delivers; empty when not known.
    virtual QSize frameSize() const = 0;

    virtual bool isRunning() const = 0;
    // Starts delivering and returns once the camera runs. Throws CameraFailure.
    virtual void startRunning() = 0;
    virtual void stopRunning() = 0;
    // Makes a startRunning that waits, now or later, give up (the session is being torn down).
    virtual void cancelStart() = 0;
};

// The cameras of the machine. The device list is read on the main thread; asking the system for it
// can take a second, so the backend reads it on its own and says when it has.
class Camera {
public:
    // Frames and failures arrive on a thread of the backend's, never the main thread; they must not
    // block. A failure means the running camera stopped on its own (unplugged, taken away).
    using FrameHandler = std::function<void(CameraFrame)>;
    using FailureHandler = std::function<void(const CameraFailure&)>;

    virtual ~Camera() = default;
    // Runs `ready` on the main thread once the list below has been read from the system (possibly at
    // once, inside the call).
    virtual void whenListed(std::function<void()> ready) = 0;
    virtual QList<CameraInfo> devices() = 0;
    // The system's default camera; empty when there is none.
    virtual QString defaultDevice() = 0;

    virtual CameraAccess access() = 0;
    // Asks the presenter once; `done` runs on the main thread with the answer.
    virtual void requestAccess(std::function<void(bool granted)> done) = 0;

    // After the session is destroyed none of its handlers runs any more.
    virtual std::unique_ptr<CameraSession> makeSession(FrameHandler onFrame, FailureHandler onFailure) = 0;
};

} // namespace vx
