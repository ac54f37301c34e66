#pragma once
#include "platform/ShareableContent.h"

#include <QObject>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

// Running applications and the desktop's notifications about them. Signals arrive on the main
// thread.
class Workspace : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // The application of the active window; the last one while the desktop briefly reports none.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    virtual std::vector<RunningApplication> runningApplications() = 0;

Q_SIGNALS:
    // Another application became the frontmost one.
    void applicationActivated(const vx::RunningApplication& application);
    // An application appeared; will-launch comes first, as early as the desktop shows it.
    void applicationWillLaunch(const vx::RunningApplication& application);
    void applicationDidLaunch(const vx::RunningApplication& application);
    // The active window changed (0 is never reported).
    void activeWindowChanged(std::uint32_t window);
    void windowTitleChanged(std::uint32_t window, const QString& title);
};

} // namespace vx

Q_DECLARE_METATYPE(vx::RunningApplication)
