#pragma once
#include "RecognitionThreads.h"
#include "platform/SpeechRecognizer.h"

#include <QString>
#include <QTemporaryFile>
#include <memory>

namespace vx {

class PocketsphinxDecoders;

// US English with the pocketsphinx model Debian installs. Each recognition takes the one decoder
// (loading it takes most of a second and ~90 MB), waiting while an earlier hearing finishes, and
// ends its hearing with a final result when the decoder's voice detection says an utterance is over.
class PocketsphinxRecognizer final : public LocaleRecognizer {
public:
    static constexpr const char* kLocale = "en-US";
    // `modelFolder` holds en-us/, en-us.lm.bin and cmudict-en-us.dict.
    PocketsphinxRecognizer(const QString& modelFolder, std::shared_ptr<RecognitionThreads> threads);
    ~PocketsphinxRecognizer() override;

    QString locale() const override { return QString::fromLatin1(kLocale); }
    bool supportsOnDevice() const override { return true; }
    std::unique_ptr<SpeechTask> recognize(std::shared_ptr<SpeechRequest> request,
                                          SpeechHandler handler) override;

    // The most decoders that were ever loaded at once.
    std::size_t mostDecodersLoaded() const;

    // The lines of `dictionary` whose words `languageModel` knows, in a temporary file: the search
    // never proposes another word, and the dictionary's 55,000 others cost a decoder about 14 MB.
    // Null when either cannot be read; the whole dictionary serves then.
    static std::unique_ptr<QTemporaryFile> knownWordsDictionary(const QString& languageModel,
                                                                const QString& dictionary);

    // Debian's model folder; empty when the model is not installed.
    static QString installedModel();

private:
    std::shared_ptr<PocketsphinxDecoders> decoders_;
    std::shared_ptr<RecognitionThreads> threads_;
};

} // namespace vx
