#pragma once
#include "platform/MicrophoneUse.h"

namespace vx {

// A microphone the test starts and stops using.
class SimMicrophoneUse final : public MicrophoneUse {
public:
    bool inUse() const override { return inUse_; }
    void setInUse(bool on) { inUse_ = on; }

private:
    bool inUse_ = false;
};

} // namespace vx
