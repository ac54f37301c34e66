#include "platform/SoundTimeline.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vx {

qint64 SoundPlacement::place(double at, qint64 frames) {
    qint64 pos = qint64(std::llround(at * rate_));
    if (next_ && std::llabs(pos - *next_) <= tolerance_) pos = *next_;
    next_ = pos + frames;
    return pos;
}

SoundTimeline::SoundTimeline(int channels, qint64 start, qint64 maxSpan)
    : channels_(std::max(1, channels)), start_(start), maxSpan_(maxSpan) {}

void SoundTimeline::add(qint64 position, const float* samples, qint64 frames) {
    if (position < start_) {
        const qint64 skip = std::min(frames, start_ - position);
        samples += skip * channels_;
        frames -= skip;
        position = start_;
    }
    frames = std::min(frames, start_ + maxSpan_ - position);
    if (frames <= 0) return;
    const std::size_t from = std::size_t(position - start_) * channels_;
    const std::size_t count = std::size_t(frames) * channels_;
    if (buffer_.size() < from + count) buffer_.resize(from + count, 0.0f);
    for (std::size_t i = 0; i < count; ++i)
        buffer_[from + i] += samples[i];
}

std::vector<float> SoundTimeline::take(qint64 upTo) {
    if (upTo <= start_) return {};
    const std::size_t count = std::size_t(upTo - start_) * channels_;
    std::vector<float> out(count, 0.0f);
    const std::size_t have = std::min(count, buffer_.size());
    for (std::size_t i = 0; i < have; ++i)
        out[i] = std::clamp(buffer_[i], -1.0f, 1.0f);
    buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(have));
    start_ = upTo;
    return out;
}

} // namespace vx
