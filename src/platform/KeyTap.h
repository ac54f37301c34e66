#pragma once
#include <QObject>

namespace vx {

// One key press seen by the tap. The key code is a key position and the modifiers use the same
// bits as shortcuts (KeyPositions.h).
struct KeyTapEvent {
    int keyCode = 0;
    int modifiers = 0;
    bool autoRepeat = false; // the key was already down: a repeat of a held key
};

// Listens to the key presses of every application without taking them away from it.
// Lives on the main thread; `keyDown` and `refused` arrive there.
class KeyTap : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the session lets this program listen to keys; asks nothing.
    virtual bool hasAccess() const = 0;
    // Starts listening; true at once while listening. False without access or when listening fails.
    // The session may still refuse a start that answered true, a moment later: see `refused`.
    virtual bool start() = 0;
    // Stopping a stopped tap does nothing.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;

Q_SIGNALS:
    void keyDown(vx::KeyTapEvent event);
    // The session refused to let the started tap listen. The tap has stopped; a later start asks
    // again.
    void refused();
};

} // namespace vx

Q_DECLARE_METATYPE(vx::KeyTapEvent)
