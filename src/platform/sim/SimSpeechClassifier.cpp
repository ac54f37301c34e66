#include "SimSpeechClassifier.h"

namespace vx {

namespace {
class Scripted final : public WindowedAnalyzer {
public:
    Scripted(int rate, int channels, double window, double overlap, SpeechClassifier::ResultHandler onResult,
             const std::atomic<double>* confidence)
        : WindowedAnalyzer(rate, channels, window, overlap, std::move(onResult)), confidence_(confidence) {}

protected:
    double rate(const std::vector<float>&, int) override { return confidence_->load(); }

private:
    const std::atomic<double>* confidence_;
};
} // namespace

std::unique_ptr<SoundAnalyzer> SimSpeechClassifier::makeAnalyzer(int sampleRate, int channels, double window,
                                                                 double overlap, ResultHandler onResult) {
    if (failure_) {
        const QString description = *std::exchange(failure_, std::nullopt);
        throw SoundAnalysisError(description);
    }
    ++made_;
    return std::make_unique<Scripted>(sampleRate, channels, window, overlap, std::move(onResult),
                                      &confidence_);
}

} // namespace vx
