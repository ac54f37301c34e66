#pragma once
#include "platform/KeyTap.h"

namespace vx {

// A key tap over a scripted keyboard: tests type keys; events reach listeners only while running.
class SimKeyTap final : public KeyTap {
    Q_OBJECT
public:
    bool hasAccess() const override { return access_; }
    bool start() override;
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }

    // --- scripting ---
    void setAccess(bool granted) { access_ = granted; }
    int startCount() const { return starts_; }
    // The session refuses the running tap a moment after its start, as an X server refusing the raw
    // key events does: the tap stops and says so. False when it was not running.
    bool refuse();
    // One key-down; true when a running tap passed it on.
    bool type(int keyCode, int modifiers, bool autoRepeat = false);

private:
    bool access_ = true;
    bool running_ = false;
    int starts_ = 0;
};

} // namespace vx
