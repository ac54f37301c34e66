#pragma once
#include "platform/MicrophoneUse.h"

#include <memory>

namespace vx {

// Follows the sound server's recording streams by subscription, on the server library's own
// thread, so that `inUse` never waits for the server. When the server goes away (or is not
// there yet) the answer is no, and the watch starts again once a server is back.
class PulseMicrophoneUse final : public MicrophoneUse {
public:
    PulseMicrophoneUse();
    ~PulseMicrophoneUse() override;
    bool inUse() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
