#include "platform/sim/SimKeyTap.h"

namespace vx {

bool SimKeyTap::start() {
    if (running_) return true;
    if (!access_) return false;
    running_ = true;
    ++starts_;
    return true;
}

bool SimKeyTap::refuse() {
    if (!running_) return false;
    running_ = false;
    Q_EMIT refused();
    return true;
}

bool SimKeyTap::type(int keyCode, int modifiers, bool autoRepeat) {
    if (!running_) return false;
    Q_EMIT keyDown(KeyTapEvent{keyCode, modifiers, autoRepeat});
    return true;
}

} // namespace vx
