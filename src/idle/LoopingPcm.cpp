#include "idle/LoopingPcm.h"

#include <algorithm>
#include <cmath>

namespace vx {

qint64 LoopingPcm::read(qint16* out, qint64 frames) {
    const int channels = pcm_->format.channels;
    const qint64 total = pcm_->frames();
    const float target = target_.load();
    const float from = applied_;
    for (qint64 i = 0; i < frames; ++i) {
        const float gain = from + (target - from) * float(i + 1) / float(frames);
        const qint16* in = total > 0 ? pcm_->samples.data() + position_ * channels : nullptr;
        for (int c = 0; c < channels; ++c) {
            const float v = in ? std::round(float(in[c]) * gain) : 0.0f;
            out[i * channels + c] = qint16(std::clamp(v, -32768.0f, 32767.0f));
        }
        if (total > 0 && ++position_ == total) position_ = 0;
    }
    applied_ = target;
    return frames;
}

} // namespace vx
