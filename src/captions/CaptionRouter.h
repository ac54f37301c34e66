#pragma once
#include "CaptionLine.h"
#include "platform/AudioInput.h"
#include "base/Clock.h"
#include "platform/SpeechRecognizer.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace vx {

// What the speech detector said lately about the call's sound.
struct VoiceGate {
    double lastSpeech = -std::numeric_limits<double>::infinity(); // Clock seconds
    int quietInARow = 0;
};

// The newest pieces of a source's sound that cover `seconds`, kept for replay when that source
// takes over the recognition.
template <class Piece> struct HeldAudio {
    double seconds = 0;
    std::vector<Piece> pieces;
    std::vector<double> lengths;
    double total = 0;

    void hold(Piece piece, double length) {
        pieces.push_back(std::move(piece));
        lengths.push_back(length);
        total += length;
        while (pieces.size() >= 2 && total - lengths.front() >= seconds) {
            total -= lengths.front();
            pieces.erase(pieces.begin());
            lengths.erase(lengths.begin());
        }
    }
    void clear() {
        pieces.clear();
        lengths.clear();
        total = 0;
    }
};

// The length of a piece of sound in seconds; 0 when it has no usable rate.
double bufferSeconds(const AudioChunk& chunk);

// Decides, piece by piece, whose sound feeds the one recognition request: the others in the
// call while the speech detector hears them, else the presenter. Each change of speaker makes a
// new request, into which the newcomer's held sound is replayed. Used on the captions queue only.
class CaptionRouter {
public:
    using Speaker = CaptionSpeaker;
    // The new request, its number, its speaker and the seconds of held sound replayed into it.
    using RecognitionHandler = std::function<void(std::shared_ptr<SpeechRequest>, int, Speaker, double)>;

    explicit CaptionRouter(std::shared_ptr<Clock> clock);

    RecognitionHandler onRecognition;
    std::shared_ptr<SpeechRequest> request;
    int number = 0;
    Speaker speaker = Speaker::presenter;
    bool hearsOthers = false;
    VoiceGate gate;
    HeldAudio<AudioChunk> heldMeeting{1.5};
    HeldAudio<AudioChunk> heldMicrophone{0.8};

    void begin(bool others);
    void startRequest();
    void finish();
    void takeMicrophone(const AudioChunk& chunk);
    void takeMeeting(const AudioChunk& chunk);
    void followVoice();

private:
    std::shared_ptr<Clock> clock_;
};

} // namespace vx
