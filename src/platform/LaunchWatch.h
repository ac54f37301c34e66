#pragma once
#include "platform/Workspace.h" // RunningApplication as a signal argument

#include <QObject>
#include <cstdint>

namespace vx {

// New top-level windows as soon as the display server makes them, before a window manager can map
// them: the earliest sign that an application is about to show something. Signals arrive on the
// main thread.
class LaunchWatch : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A client made a top-level window that is not on screen yet, and said which application it
    // belongs to; `owner.pid` is the process the display server records for the client, so a
    // process that is just starting is seen at its first window. A window that names itself
    // again (another class) is reported again.
    void windowCreated(std::uint32_t window, const vx::RunningApplication& owner);
};

} // namespace vx
