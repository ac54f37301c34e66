#include "CallAudio.h"

#include "base/OffMain.h"

namespace vx {

CallAudioError::CallAudioError(Code code)
    : DescribedError(QStringLiteral("There's no sound output to take the sound from.")), code_(code) {}

CallAudio::CallAudio(const Platform& platform, std::shared_ptr<QueueGate> deliverTo)
    : input_(platform.audioInput), classifier_(platform.speechClassifier), deliverTo_(std::move(deliverTo)),
      analysisQueue_(platform.makeQueue(QStringLiteral("velantrix.captions.voices"))),
      analysisGate_(std::make_shared<QueueGate>(analysisQueue_.get())) {}

CallAudio::~CallAudio() {
    analysisGate_->close();
    QMutexLocker lock(&streamLock_);
    stream_.reset();
}

bool CallAudio::isCapturing() const {
    QMutexLocker lock(&streamLock_);
    return stream_ != nullptr;
}

QCoro::Task<> CallAudio::start() {
    auto self = shared_from_this();
    std::weak_ptr<CallAudio> weak = self;
    auto gate = deliverTo_;
    // Opening talks to the sound server, so it runs off the main thread.
    auto opening = offMain(postThrough(analysisGate_), [this, weak, gate]() -> std::shared_ptr<AudioStream> {
        auto onChunk = [weak, gate](AudioChunk chunk) {
            gate->post([weak, chunk = std::move(chunk)] {
                if (auto s = weak.lock()) s->takeAudio(chunk);
            });
        };
        auto onStop = [weak, gate](const AudioInputError& error) {
            gate->post([weak, error] {
                if (auto s = weak.lock(); s && s->onStop) s->onStop(std::make_exception_ptr(error));
            });
        };
        try {
            return input_->openComputerSound({}, kSampleRate, 1, onChunk, onStop);
        } catch (const AudioInputError& e) {
            if (e.code() == AudioInputError::Code::NoDevice)
                throw CallAudioError(CallAudioError::Code::noDisplay);
            throw;
        }
    });
    std::shared_ptr<AudioStream> stream = co_await opening;
    QMutexLocker lock(&streamLock_);
    stream_ = std::move(stream);
}

QCoro::Task<> CallAudio::stop() {
    auto self = shared_from_this();
    std::shared_ptr<AudioStream> stream;
    {
        QMutexLocker lock(&streamLock_);
        stream = std::move(stream_);
    }
    // Closing the stream may wait for the sound server; the analysis ends after it.
    auto ending = offMain(postThrough(analysisGate_), [this, stream]() mutable {
        stream.reset();
        endAnalysis();
    });
    co_await ending;
}

void CallAudio::takeAudio(const AudioChunk& chunk) {
    if (chunk.frames() <= 0) return;
    if (onSound) onSound(chunk);
    analysisGate_->post([this, chunk] { analyse(chunk); });
}

void CallAudio::analyse(const AudioChunk& chunk) {
    if (!analyzer_ && !analysisOver_) {
        try {
            analyzer_ =
                classifier_->makeAnalyzer(chunk.sampleRate, chunk.channels, 1.0, 0.5,
                                          [this](const auto& results) { readClassification(results); });
            analyzedFormat_ = {chunk.sampleRate, chunk.channels};
        } catch (const std::exception&) {
            analysisOver_ = true;
            deliverTo_->post([weak = weak_from_this(), error = std::current_exception()] {
                if (auto s = weak.lock(); s && s->onStop) s->onStop(error);
            });
            return;
        }
    }
    // The analyser keeps the format of the first piece; others are still heard, not analysed.
    if (analysisOver_ || !analyzer_ || analyzedFormat_ != std::pair{chunk.sampleRate, chunk.channels}) return;
    analyzer_->analyze(chunk);
}

void CallAudio::readClassification(const std::vector<SoundClassification>& results) {
    bool speech = false;
    for (const SoundClassification& c : results)
        speech = speech || (c.identifier == QLatin1String("speech") && c.confidence >= 0.5);
    deliverTo_->post([weak = weak_from_this(), speech] {
        if (auto s = weak.lock(); s && s->onSpeech) s->onSpeech(speech);
    });
}

void CallAudio::endAnalysis() {
    analysisOver_ = true;
    analyzer_.reset();
}

} // namespace vx
