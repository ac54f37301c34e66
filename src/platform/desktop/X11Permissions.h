#pragma once
#include "platform/Permissions.h"

namespace vx {

// X11 has no access control for capture or a listen-only key tap: both are allowed whenever the
// program runs on an X server. There is nothing to prompt for or open.
class X11Permissions final : public Permissions {
public:
    bool screenRecordingAllowed() override;
    void requestScreenRecording() override {}
    bool inputMonitoringAllowed() override { return screenRecordingAllowed(); }
    void requestInputMonitoring() override {}
    bool openAccessSettings(const QString&) override { return false; }
};

} // namespace vx
