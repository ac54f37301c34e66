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

// When one capture stream's sound was heard. The stream's frames come back to back at its sample
// rate, so it began at one moment: no later than any chunk's arrival less the sound up to that
// chunk's end (the tightest of these over the last seconds counts), and earlier only where the
// sound server's word on a chunk's age holds steady. Its word is not taken as it comes: at a
// stream's start it can claim far more than the sound took, and some sources claim seconds too much
// or too little throughout, while their sound arrives as it is heard.
class HeardTiming {
public:
    explicit HeardTiming(int sampleRate) : rate_(sampleRate) {}
    // When the first frame of a chunk of `frames` frames, which arrived at `arrival`, was heard;
    // `said`: when the server says it was, if it said.
    double heard(double arrival, qint64 frames, std::optional<double> said);

private:
    struct Reading {
        double arrival;
        double latest;               // the stream began no later than this
        std::optional<double> began; // when the stream began, by the server's word
    };
    int rate_;
    qint64 frames_ = 0;
    std::deque<Reading> recent_;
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
