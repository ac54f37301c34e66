#pragma once
#include <QObject>
#include <QPointF>
#include <optional>

namespace vx {

// The pointer as one read of the window server gives it.
struct PointerState {
    QPointF position;  // points, origin at the top left of the first display
    int modifiers = 0; // Shift, Control, Alt and Super held, as shortcut modifier bits (KeyPositions.h)
    // The topmost window at the pointer is one of this program's windows that takes the pointer.
    // Windows that let the pointer through (the overlays) never count.
    bool overOwnWindow = false;
};

// Left-button presses and pointer moves (drags included) in every application, without taking
// them away from it. Lives on the main thread; the signals arrive there.
class PointerMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts listening; true at once while listening, false when the session does not allow it.
    virtual bool start() = 0;
    // Stopping a stopped monitor does nothing.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Position, held modifiers and the window under the pointer in one round trip; works whether
    // or not the monitor listens. None when the pointer cannot be read (no server, another screen).
    virtual std::optional<PointerState> query() = 0;

Q_SIGNALS:
    // A left-button press anywhere.
    void leftButtonDown();
    // The pointer moved; a burst of moves may arrive as one.
    void moved();
};

} // namespace vx
