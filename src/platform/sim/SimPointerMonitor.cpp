#include "platform/sim/SimPointerMonitor.h"

namespace vx {

bool SimPointerMonitor::start() {
    if (!access_) return false;
    running_ = true;
    return true;
}

std::optional<PointerState> SimPointerMonitor::query() {
    ++queries_;
    return state_;
}

void SimPointerMonitor::moveTo(QPointF position, int modifiers, bool overOwnWindow) {
    state_ = PointerState{position, modifiers, overOwnWindow};
}

bool SimPointerMonitor::click() {
    if (!running_) return false;
    Q_EMIT leftButtonDown();
    return true;
}

bool SimPointerMonitor::move() {
    if (!running_) return false;
    Q_EMIT moved();
    return true;
}

} // namespace vx
