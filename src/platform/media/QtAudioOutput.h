#pragma once
#include "platform/AudioOutput.h"

#include <memory>

class QThread;

namespace vx {

// Sound out through Qt Multimedia's audio sink in pull mode, fed from memory. The sinks live on a
// thread of their own, so a busy main thread never starves them; starting, stopping and failures
// cross between the threads without waiting.
class QtAudioOutput final : public AudioOutput {
public:
    QtAudioOutput();
    ~QtAudioOutput() override;
    std::unique_ptr<AudioPlayback> play(PcmFormat format, std::shared_ptr<PcmSource> source,
                                        FailureHandler onFailure, ChangeHandler onDeviceChange) override;

private:
    std::unique_ptr<QThread> thread_;
};

} // namespace vx
