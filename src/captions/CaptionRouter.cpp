#include "CaptionRouter.h"

namespace vx {

double bufferSeconds(const AudioChunk& chunk) {
    return chunk.sampleRate > 0 ? chunk.seconds() : 0.0;
}

CaptionRouter::CaptionRouter(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

void CaptionRouter::begin(bool others) {
    hearsOthers = others;
    gate = VoiceGate{};
    speaker = Speaker::presenter;
    heldMeeting.clear();
    heldMicrophone.clear();
    startRequest();
}

void CaptionRouter::startRequest() {
    auto next = std::make_shared<SpeechRequest>();
    if (request) request->endAudio();
    request = next;
    ++number;
    HeldAudio<AudioChunk>& held = speaker == Speaker::others ? heldMeeting : heldMicrophone;
    const double replayed = held.total;
    for (const AudioChunk& piece : held.pieces)
        request->append(piece);
    held.clear();
    if (onRecognition) onRecognition(request, number, speaker, replayed);
}

void CaptionRouter::finish() {
    if (request) request->endAudio();
    request.reset();
    heldMeeting.clear();
    heldMicrophone.clear();
}

void CaptionRouter::followVoice() {
    if (!hearsOthers || !request) return;
    const double now = clock_->now();
    const bool othersSpeak = now - gate.lastSpeech <= 1.2 && gate.quietInARow < 2;
    if (othersSpeak == (speaker == Speaker::others)) return;
    speaker = othersSpeak ? Speaker::others : Speaker::presenter;
    startRequest();
}

void CaptionRouter::takeMicrophone(const AudioChunk& chunk) {
    followVoice();
    if (speaker == Speaker::others)
        heldMicrophone.hold(chunk, bufferSeconds(chunk));
    else if (request)
        request->append(chunk);
}

void CaptionRouter::takeMeeting(const AudioChunk& chunk) {
    followVoice();
    if (speaker != Speaker::others)
        heldMeeting.hold(chunk, bufferSeconds(chunk));
    else if (request)
        request->append(chunk);
}

} // namespace vx
