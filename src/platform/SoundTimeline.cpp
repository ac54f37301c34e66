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

namespace {
// How far back the readings of a stream count: long enough to outlast its start's wobble and a
// busy reader's delays, short enough to follow a source clock that drifts.
constexpr double kReadings = 3.0;
// The server's word counts once it has held this long, and while most of it agrees this closely.
constexpr double kSettled = 1.0;
constexpr double kSteady = 0.03;
} // namespace

double HeardTiming::heard(double arrival, qint64 frames, std::optional<double> said) {
    const double before = double(frames_) / rate_; // the stream's sound before this chunk
    frames_ += frames;
    recent_.push_back(
        {arrival, arrival - double(frames_) / rate_, said ? std::optional(*said - before) : std::nullopt});
    while (recent_.front().arrival < arrival - kReadings)
        recent_.pop_front();
    double began = recent_.front().latest;
    std::vector<double> claims;
    for (const Reading& r : recent_) {
        began = std::min(began, r.latest);
        if (r.began) claims.push_back(*r.began);
    }
    // The server's word, once it has been heard for a while and a stray reading aside agrees.
    const auto firstClaim =
        std::find_if(recent_.begin(), recent_.end(), [](const Reading& r) { return r.began.has_value(); });
    if (claims.size() >= 2 && arrival - firstClaim->arrival >= kSettled) {
        std::sort(claims.begin(), claims.end());
        const std::size_t stray = claims.size() / 10;
        if (claims[claims.size() - 1 - stray] - claims[stray] <= kSteady)
            began = std::min(began, claims[claims.size() / 2]);
    }
    return began + before;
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
