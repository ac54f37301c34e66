#pragma once

namespace vx {

// Whether some program records from a microphone right now: a recording stream on any sound
// input that is not the monitor of an output. This program's own recordings count too.
class MicrophoneUse {
public:
    virtual ~MicrophoneUse() = default;
    // Answers at once from what the backend last heard, without a round trip to the sound server;
    // no server counts as no microphone in use.
    virtual bool inUse() const = 0;
};

} // namespace vx
