#pragma once
#include <QString>

namespace vx {

// Screen-recording and input-monitoring access. On X11 both are granted whenever the needed
// extensions are present; the states and the request paths stay so that other systems and the
// sim platform can exercise them.
class Permissions {
public:
    virtual ~Permissions() = default;
    // Whether screen recording is allowed; never prompts.
    virtual bool screenRecordingAllowed() = 0;
    // Shows the system's own prompt, where the system has one.
    virtual void requestScreenRecording() = 0;
    virtual bool inputMonitoringAllowed() = 0;
    virtual void requestInputMonitoring() = 0;
    // Opens the system's settings where such access is granted; false when it cannot.
    virtual bool openAccessSettings(const QString& pane) = 0;
};

} // namespace vx
