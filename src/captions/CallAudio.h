#pragma once
#include "QueueGate.h"
#include "platform/Platform.h"

#include <QCoro/QCoroTask>
#include <QMutex>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vx {

class CallAudioError : public DescribedError {
public:
    enum class Code { noDisplay };
    explicit CallAudioError(Code code);
    Code code() const { return code_; }

private:
    Code code_;
};

// The sound of the others in the call: everything the computer plays except this program's own
// sound. Each piece goes to `onSound`; alongside, a speech detector rates the same sound in
// windows of 1.0 s every 0.5 s and reports to `onSpeech` whether someone speaks.
// Made, started once and stopped once; the captioner makes a new one each time it listens.
class CallAudio : public std::enable_shared_from_this<CallAudio> {
public:
    static constexpr int kSampleRate = SpeechRequest::kSampleRate;

    // Sound and speech results are delivered on the queue behind `deliverTo`.
    CallAudio(const Platform& platform, std::shared_ptr<QueueGate> deliverTo);
    ~CallAudio();

    std::function<void(const AudioChunk&)> onSound; // on the delivery queue
    std::function<void(bool)> onSpeech;             // on the delivery queue
    std::function<void(std::exception_ptr)> onStop; // on the delivery queue

    // Throws CallAudioError (no playback device to take the sound from) or AudioInputError.
    QCoro::Task<> start();
    // Never throws; ends the analysis even when nothing was started.
    QCoro::Task<> stop();

    bool isCapturing() const;

private:
    void takeAudio(const AudioChunk& chunk);
    void analyse(const AudioChunk& chunk);
    void readClassification(const std::vector<SoundClassification>& results);
    void endAnalysis();

    std::shared_ptr<AudioInput> input_;
    std::shared_ptr<SpeechClassifier> classifier_;
    std::shared_ptr<QueueGate> deliverTo_;
    mutable QMutex streamLock_;
    std::shared_ptr<AudioStream> stream_;
    // Touched on the analysis queue only.
    std::unique_ptr<SoundAnalyzer> analyzer_;
    std::optional<std::pair<int, int>> analyzedFormat_; // rate, channels
    bool analysisOver_ = false;
    // Last, so that it finishes its jobs before the fields above go.
    std::unique_ptr<SerialQueue> analysisQueue_;
    std::shared_ptr<QueueGate> analysisGate_;
};

} // namespace vx
