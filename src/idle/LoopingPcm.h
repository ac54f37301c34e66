#pragma once
#include "platform/SoundFileDecoder.h"

#include <atomic>

namespace vx {

// A decoded track played round and round from memory, at a gain the main thread sets. The output
// pulls it from its own thread; a new gain is reached gradually over one pull, so level changes
// never click.
class LoopingPcm final : public PcmSource {
public:
    explicit LoopingPcm(std::shared_ptr<const PcmBuffer> pcm) : pcm_(std::move(pcm)) {}
    qint64 read(qint16* out, qint64 frames) override;

    void setGain(float gain) { target_.store(gain); }
    float gain() const { return target_.load(); }

private:
    const std::shared_ptr<const PcmBuffer> pcm_;
    std::atomic<float> target_{0};
    // Owned by the pulling thread.
    qint64 position_ = 0;
    float applied_ = 0;
};

} // namespace vx
