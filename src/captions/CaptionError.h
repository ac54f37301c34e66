#pragma once
#include <QString>
#include <stdexcept>

namespace vx {

// Why live captions can't start or had to stop, with a description for the status line.
class CaptionError : public std::runtime_error {
public:
    enum class Code { notOnDevice, speechDenied, microphoneDenied, noMicrophone, dictationOff };

    // `language` names the language for notOnDevice; `modelsFolder` is where speech models go.
    CaptionError(Code code, const QString& language = {}, const QString& modelsFolder = {});
    Code code() const { return code_; }
    // The language's name, for notOnDevice.
    QString language() const { return language_; }
    QString description() const { return QString::fromUtf8(what()); }

private:
    Code code_;
    QString language_;
};

} // namespace vx
