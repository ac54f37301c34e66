#include "platform/SpeechRecognizer.h"

#include <QLocale>
#include <chrono>

namespace vx {

namespace {
// Mono at the request's rate; other rates are resampled linearly, which is plenty for speech.
std::vector<float> toRequestFormat(const AudioChunk& chunk) {
    const qint64 frames = chunk.frames();
    if (frames <= 0 || chunk.sampleRate <= 0) return {};
    std::vector<float> mono(std::size_t(frames), 0.0f);
    for (qint64 f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < chunk.channels; ++c)
            sum += chunk.samples[std::size_t(f * chunk.channels + c)];
        mono[std::size_t(f)] = sum / float(chunk.channels);
    }
    if (chunk.sampleRate == SpeechRequest::kSampleRate) return mono;
    const double step = double(chunk.sampleRate) / SpeechRequest::kSampleRate;
    const auto outFrames = std::size_t(double(frames) / step);
    std::vector<float> out(outFrames);
    for (std::size_t i = 0; i < outFrames; ++i) {
        const double pos = double(i) * step;
        const auto j = std::size_t(pos);
        const float next = j + 1 < mono.size() ? mono[j + 1] : mono[j];
        out[i] = float(mono[j] + (next - mono[j]) * (pos - double(j)));
    }
    return out;
}
} // namespace

void SpeechRequest::append(const AudioChunk& chunk) {
    std::vector<float> samples = toRequestFormat(chunk);
    {
        std::lock_guard lock(mutex_);
        if (ended_) return;
        if (!firstHeard_ && !samples.empty()) firstHeard_ = chunk.at;
        pending_.insert(pending_.end(), samples.begin(), samples.end());
    }
    arrived_.notify_all();
}

void SpeechRequest::endAudio() {
    {
        std::lock_guard lock(mutex_);
        ended_ = true;
    }
    arrived_.notify_all();
}

bool SpeechRequest::audioEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

std::size_t SpeechRequest::waiting() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::optional<double> SpeechRequest::firstHeard() const {
    std::lock_guard lock(mutex_);
    return firstHeard_;
}

SpeechRequest::Taken SpeechRequest::take(double timeout) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::duration<double>(timeout),
                      [this] { return ended_ || !pending_.empty(); });
    Taken taken;
    taken.samples.swap(pending_);
    taken.ended = ended_;
    return taken;
}

QString matchLocale(const QStringList& supported, const QString& wanted) {
    const QLocale want(wanted);
    const bool regionGiven = wanted.contains('-') || wanted.contains('_');
    for (const QString& id : supported) {
        const QLocale have(id);
        if (have.language() == want.language() && (!regionGiven || have.territory() == want.territory()))
            return id;
    }
    return {};
}

} // namespace vx
