#include "platform/SpeechClassifier.h"

#include <algorithm>
#include <cmath>

namespace vx {

WindowedAnalyzer::WindowedAnalyzer(int sampleRate, int channels, double window, double overlap,
                                   SpeechClassifier::ResultHandler onResult)
    : sampleRate_(sampleRate), channels_(std::max(1, channels)),
      windowFrames_(std::max<std::size_t>(1, std::size_t(std::lround(window * sampleRate)))),
      hopFrames_(std::max<std::size_t>(1, std::size_t(std::lround(window * (1.0 - overlap) * sampleRate)))),
      onResult_(std::move(onResult)) {
    if (sampleRate <= 0 || window <= 0 || overlap < 0 || overlap >= 1)
        throw SoundAnalysisError(QStringLiteral("The sound can't be analysed in this format."));
}

void WindowedAnalyzer::analyze(const AudioChunk& chunk) {
    const qint64 frames = chunk.frames();
    for (qint64 f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels_; ++c)
            sum += chunk.samples[std::size_t(f * chunk.channels + std::min(c, chunk.channels - 1))];
        buffer_.push_back(sum / float(channels_));
    }
    while (buffer_.size() >= windowFrames_) {
        const std::vector<float> window(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(windowFrames_));
        buffer_.erase(buffer_.begin(), buffer_.begin() + std::ptrdiff_t(hopFrames_));
        const double confidence = std::clamp(rate(window, sampleRate_), 0.0, 1.0);
        if (onResult_) onResult_({{QStringLiteral("speech"), confidence}});
    }
}

} // namespace vx
