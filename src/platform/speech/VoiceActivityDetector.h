#pragma once
#include "platform/SpeechClassifier.h"

#include <vector>

namespace vx {

// Tells speech from silence, steady tones and noise by what speech has and they lack: voiced,
// pitched stretches whose loudness rises and falls several times a second.
class VoiceActivityDetector final : public SpeechClassifier {
public:
    std::unique_ptr<SoundAnalyzer> makeAnalyzer(int sampleRate, int channels, double window, double overlap,
                                                ResultHandler onResult) override;

    // The confidence that one window of mono sound holds speech, in 0…1.
    static double speechConfidence(const std::vector<float>& window, int sampleRate);
};

} // namespace vx
