#pragma once
#include "platform/AudioInput.h"
#include "base/DescribedError.h"

#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace vx {

// One class a sound analysis heard, with its confidence in 0…1.
struct SoundClassification {
    QString identifier; // "speech"
    double confidence = 0;
};

// Analyses one stream of sound, piece after piece, in overlapping windows.
class SoundAnalyzer {
public:
    virtual ~SoundAnalyzer() = default;
    // The next piece of the stream; results of the windows it completes go to the handler the
    // analyser was made with, on the calling thread, before this returns.
    virtual void analyze(const AudioChunk& chunk) = 0;
};

class SoundAnalysisError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// Tells whether someone speaks in a stream of sound.
class SpeechClassifier {
public:
    using ResultHandler = std::function<void(const std::vector<SoundClassification>&)>;
    virtual ~SpeechClassifier() = default;
    // An analyser for sound of the given format: a result for every `window` seconds, windows
    // overlapping by `overlap` (0.5: a result every half window). Throws SoundAnalysisError.
    virtual std::unique_ptr<SoundAnalyzer> makeAnalyzer(int sampleRate, int channels, double window,
                                                        double overlap, ResultHandler onResult) = 0;
};

// The windowing shared by the analysers: collects mono sound and rates each full window.
class WindowedAnalyzer : public SoundAnalyzer {
public:
    WindowedAnalyzer(int sampleRate, int channels, double window, double overlap,
                     SpeechClassifier::ResultHandler onResult);
    void analyze(const AudioChunk& chunk) override;

protected:
    // The confidence that the window (mono, at `sampleRate`) holds speech.
    virtual double rate(const std::vector<float>& window, int sampleRate) = 0;

private:
    int sampleRate_;
    int channels_;
    std::size_t windowFrames_;
    std::size_t hopFrames_;
    std::vector<float> buffer_;
    SpeechClassifier::ResultHandler onResult_;
};

} // namespace vx
