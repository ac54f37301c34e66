#pragma once
#include "platform/SpeechClassifier.h"

#include <atomic>
#include <optional>

namespace vx {

// Scripted speech classification: windows as the real one, each rated with the confidence the
// test set last; making an analyser can be made to fail.
class SimSpeechClassifier final : public SpeechClassifier {
public:
    std::unique_ptr<SoundAnalyzer> makeAnalyzer(int sampleRate, int channels, double window, double overlap,
                                                ResultHandler onResult) override;
    void setConfidence(double confidence) { confidence_ = confidence; }
    void failNextAnalyzer(const QString& description) { failure_ = description; }
    int analyzersMade() const { return made_; }

private:
    std::atomic<double> confidence_{0.0};
    std::optional<QString> failure_;
    std::atomic<int> made_{0};
};

} // namespace vx
