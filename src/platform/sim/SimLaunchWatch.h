#pragma once
#include "platform/LaunchWatch.h"

namespace vx {

// New windows as a test announces them.
class SimLaunchWatch final : public LaunchWatch {
public:
    void announce(std::uint32_t window, const RunningApplication& owner) {
        Q_EMIT windowCreated(window, owner);
    }
};

} // namespace vx
