#pragma once
#include "platform/SpeechRecognizer.h"

#include <utility>
#include <vector>

namespace vx {

class RecognitionThreads;

// The installed speech models: pocketsphinx's US English model from Debian, and whisper models
// the presenter puts in the speech-models folder, named after their language ("de.bin",
// "en-GB.bin"). A whisper model serves its language in place of pocketsphinx.
class LinuxSpeechRecognizer final : public SpeechRecognizer {
public:
    // `modelsFolder` empty: $XDG_DATA_HOME/velantrix/speech-models.
    explicit LinuxSpeechRecognizer(QString modelsFolder = {});
    ~LinuxSpeechRecognizer() override;

    QCoro::Task<bool> requestAuthorization() override;
    QStringList supportedLocales() override;
    std::shared_ptr<LocaleRecognizer> recognizer(const QString& locale) override;
    QString modelsFolder() const override { return folder_; }

    // Whether whisper models can be used in this build.
    static bool whisperBuilt();

private:
    // (locale, file) of each whisper model in the folder.
    std::vector<std::pair<QString, QString>> whisperModels() const;
    QStringList whisperLocales() const;

    QString folder_;
    std::shared_ptr<RecognitionThreads> threads_;
    std::shared_ptr<LocaleRecognizer> pocketsphinx_;
};

} // namespace vx
