#pragma once
#include "platform/AudioInput.h"
#include "base/DescribedError.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vx {

// Why recognition failed, with a description fit for the status line.
class SpeechError : public DescribedError {
public:
    enum class Code {
        modelUnavailable, // the language's model is gone or cannot be loaded
        failed,
    };
    SpeechError(Code code, const QString& description) : DescribedError(description), code_(code) {}
    Code code() const { return code_; }

private:
    Code code_;
};

// The sound of one recognition: appended on any thread, then its end is marked. Recognisers take
// it as 16 kHz mono; sound in another format is converted on the way in.
class SpeechRequest {
public:
    static constexpr int kSampleRate = 16000;

    void append(const AudioChunk& chunk);
    void endAudio();
    bool audioEnded() const;
    // Samples appended and not yet taken by a recogniser.
    std::size_t waiting() const;
    // Clock seconds at which its first sample was heard; none before any sound arrived.
    std::optional<double> firstHeard() const;

    // For recognisers: what was appended since the last call, waiting up to `timeout` seconds
    // for something to arrive. `ended` is set once the end is marked and everything was taken.
    struct Taken {
        std::vector<float> samples;
        bool ended = false;
    };
    Taken take(double timeout);

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<float> pending_;
    std::optional<double> firstHeard_;
    bool ended_ = false;
};

// One result of a running recognition: the whole text heard so far; a final one, or an error,
// is the last the task delivers.
struct SpeechUpdate {
    QString text;
    bool final = false;
    std::optional<SpeechError> error;
    // Where the text's first word begins, in seconds of the request's sound from its first sample;
    // absent where the recogniser cannot tell.
    std::optional<double> wordsFrom;
};
using SpeechHandler = std::function<void(const SpeechUpdate&)>;

// A running recognition. After cancel() returns its handler is never called again.
class SpeechTask {
public:
    virtual ~SpeechTask() = default;
    virtual void cancel() = 0;
};

// A recogniser for one language.
class LocaleRecognizer {
public:
    virtual ~LocaleRecognizer() = default;
    virtual QString locale() const = 0;
    // Whether recognition runs on this computer; the captions never use anything else.
    virtual bool supportsOnDevice() const = 0;
    // Starts recognising the request's sound. The handler runs on a thread of the recogniser's
    // and must not block.
    virtual std::unique_ptr<SpeechTask> recognize(std::shared_ptr<SpeechRequest> request,
                                                  SpeechHandler handler) = 0;
};

// On-device speech recognition: one recogniser per installed language model.
class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;
    // Whether this program may recognise speech; answered at once where nothing needs asking.
    virtual QCoro::Task<bool> requestAuthorization() = 0;
    // Locale identifiers ("en-US") of the installed models.
    virtual QStringList supportedLocales() = 0;
    // The recogniser for a locale; none when no model serves it.
    virtual std::shared_ptr<LocaleRecognizer> recognizer(const QString& locale) = 0;
    // Where the presenter puts further models.
    virtual QString modelsFolder() const = 0;
};

// The supported locale that serves `wanted`: the same language and region, or, when `wanted`
// names no region, the first of its language. Empty when none does.
QString matchLocale(const QStringList& supported, const QString& wanted);

} // namespace vx
