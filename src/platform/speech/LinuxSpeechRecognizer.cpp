#include "LinuxSpeechRecognizer.h"

#include "PocketsphinxRecognizer.h"
#include "RecognitionThreads.h"
#ifdef VX_HAVE_WHISPER
#include "WhisperRecognizer.h"
#endif

#include <QDir>
#include <QLocale>
#include <QStandardPaths>

namespace vx {

LinuxSpeechRecognizer::LinuxSpeechRecognizer(QString modelsFolder)
    : folder_(modelsFolder.isEmpty()
                  ? QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                        .filePath(QStringLiteral("velantrix/speech-models"))
                  : std::move(modelsFolder)),
      threads_(std::make_shared<RecognitionThreads>()) {}

LinuxSpeechRecognizer::~LinuxSpeechRecognizer() = default;

bool LinuxSpeechRecognizer::whisperBuilt() {
#ifdef VX_HAVE_WHISPER
    return true;
#else
    return false;
#endif
}

QCoro::Task<bool> LinuxSpeechRecognizer::requestAuthorization() {
    co_return true; // recognition never leaves this computer; there is nobody to ask
}

std::vector<std::pair<QString, QString>> LinuxSpeechRecognizer::whisperModels() const {
    std::vector<std::pair<QString, QString>> models;
    if (!whisperBuilt()) return models;
    for (const QFileInfo& file :
         QDir(folder_).entryInfoList({QStringLiteral("*.bin")}, QDir::Files, QDir::Name)) {
        const QString id = file.completeBaseName().replace('_', '-');
        if (QLocale(id).language() != QLocale::C) models.emplace_back(id, file.filePath());
    }
    return models;
}

QStringList LinuxSpeechRecognizer::whisperLocales() const {
    QStringList locales;
    for (const auto& [id, _] : whisperModels())
        locales << id;
    return locales;
}

QStringList LinuxSpeechRecognizer::supportedLocales() {
    QStringList locales = whisperLocales();
    if (!PocketsphinxRecognizer::installedModel().isEmpty() &&
        matchLocale(locales, QString::fromLatin1(PocketsphinxRecognizer::kLocale)).isEmpty())
        locales << QString::fromLatin1(PocketsphinxRecognizer::kLocale);
    return locales;
}

std::shared_ptr<LocaleRecognizer> LinuxSpeechRecognizer::recognizer(const QString& locale) {
#ifdef VX_HAVE_WHISPER
    const QString whisper = matchLocale(whisperLocales(), locale);
    for (const auto& [id, file] : whisperModels())
        if (id == whisper) return std::make_shared<WhisperRecognizer>(id, file, threads_);
#endif
    const QString model = PocketsphinxRecognizer::installedModel();
    if (model.isEmpty() ||
        matchLocale({QString::fromLatin1(PocketsphinxRecognizer::kLocale)}, locale).isEmpty())
        return nullptr;
    if (!pocketsphinx_) pocketsphinx_ = std::make_shared<PocketsphinxRecognizer>(model, threads_);
    return pocketsphinx_;
}

} // namespace vx
