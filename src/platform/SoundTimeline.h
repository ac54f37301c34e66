#pragma once
#include <QtGlobal>
#include <deque>
#include <optional>
#include <vector>

namespace vx {

// Keeps one source's chunks back to back on a timeline of sample frames. A chunk's own clock time
// is followed only when it drifts from the running position by more than the tolerance, so small
// timing jitter never adds clicks or overlaps.
class SoundPlacement {
public:
    explicit SoundPlacement(int sampleRate, double toleranceSeconds = 0.04)
        : rate_(sampleRate), tolerance_(qint64(toleranceSeconds * sampleRate)) {}
    // The timeline position of a chunk of `frames` frames whose first frame sounded at `at` seconds.
    qint64 place(double at, qint64 frames);
    void reset() { next_.reset(); }

private:
    int rate_;
    qint64 tolerance_;
    std::optional<qint64> next_;
};

// Sums interleaved float sound from any number of sources placed at frame positions, and hands
// out the mix in order. Where nothing was added the mix is silence; sums are clipped to -1…1.
class SoundTimeline {
public:
    // `maxSpan`: frames ahead of start() that may be held; sound placed further ahead is dropped.
    SoundTimeline(int channels, qint64 start, qint64 maxSpan);

    int channels() const { return channels_; }
    // The first frame not taken yet.
    qint64 start() const { return start_; }
    // One past the furthest frame added, never before start().
    qint64 end() const { return start_ + qint64(buffer_.size()) / channels_; }

    // Adds `frames` frames at `position`; the part before start() is dropped.
    void add(qint64 position, const float* samples, qint64 frames);
    // The mix of [start(), upTo); start() moves to upTo.
    std::vector<float> take(qint64 upTo);

private:
    int channels_;
    qint64 start_;
    qint64 maxSpan_;
    std::deque<float> buffer_;
};

} // namespace vx
