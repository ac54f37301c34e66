#pragma once
#include "base/DescribedError.h"

namespace vx {

// Why live captions can't start or had to stop, with a description for the status line.
class CaptionError : public DescribedError {
public:
    enum class Code { notOnDevice, speechDenied, microphoneDenied, noMicrophone, dictationOff };

    // `language` names the language for notOnDevice; `modelsFolder` is where speech models go.
    CaptionError(Code code, const QString& language = {}, const QString& modelsFolder = {});
    Code code() const { return code_; }
    // The language's name, for notOnDevice.
    QString language() const { return language_; }

private:
    Code code_;
    QString language_;
};

} // namespace vx
