#pragma once
#include "RecognitionThreads.h"
#include "platform/SpeechRecognizer.h"

#include <QString>
#include <memory>

namespace vx {

class WhisperContexts;

// A whisper model the presenter installed. Whisper decodes whole stretches of sound, so each
// second it decodes the hearing's sound again (at most 5.2 s of it) for the partial result; the
// hearing ends with a final one when the speaker pauses or after about 4 s of speech.
class WhisperRecognizer final : public LocaleRecognizer {
public:
    WhisperRecognizer(QString locale, const QString& modelFile, std::shared_ptr<RecognitionThreads> threads);
    ~WhisperRecognizer() override;

    QString locale() const override { return locale_; }
    bool supportsOnDevice() const override { return true; }
    std::unique_ptr<SpeechTask> recognize(std::shared_ptr<SpeechRequest> request,
                                          SpeechHandler handler) override;

private:
    QString locale_;
    std::shared_ptr<WhisperContexts> contexts_;
    std::shared_ptr<RecognitionThreads> threads_;
};

} // namespace vx
