#include "CaptionError.h"

namespace vx {

namespace {
QString describe(CaptionError::Code code, const QString& language, const QString& folder) {
    switch (code) {
    case CaptionError::Code::notOnDevice:
        return QStringLiteral("This computer can't recognise ") + language +
               QStringLiteral(" on its own, and captions never leave it. ") +
               QStringLiteral("Choose another language, or put a speech model for this one in ") + folder +
               '.';
    case CaptionError::Code::speechDenied:
        return QStringLiteral(
            "Live captions need Speech Recognition. Allow Velantrix in the desktop's privacy "
            "settings.");
    case CaptionError::Code::microphoneDenied:
        return QStringLiteral("Live captions need the microphone. Allow Velantrix in the desktop's sound or "
                              "privacy settings.");
    case CaptionError::Code::noMicrophone:
        return QStringLiteral("There's no microphone to listen to.");
    case CaptionError::Code::dictationOff:
        return QStringLiteral(
                   "Live captions need a speech model, which can't be loaded on this computer. Put "
                   "the model back in ") +
               folder +
               QStringLiteral(" (English comes with the pocketsphinx-en-us package), then switch captions on "
                              "again.");
    }
    return {};
}
} // namespace

CaptionError::CaptionError(Code code, const QString& language, const QString& modelsFolder)
    : DescribedError(describe(code, language, modelsFolder)), code_(code), language_(language) {}

} // namespace vx
