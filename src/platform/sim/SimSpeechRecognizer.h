#pragma once
#include "platform/SpeechRecognizer.h"

#include <QMutex>
#include <coroutine>
#include <deque>

namespace vx {

// Scripted speech recognition: tests choose the installed languages, hold or refuse the
// authorisation, and deliver results to the recognitions that were started, or script the
// results each new recognition replays.
class SimSpeechRecognizer final : public SpeechRecognizer {
public:
    // One recognition that was started, as the test sees it.
    struct Task {
        QString locale;
        std::shared_ptr<SpeechRequest> request;
        bool cancelled() const;
        // Hands a result to the recogniser's client, as the engine's thread would.
        void deliver(const SpeechUpdate& update);

    private:
        friend class SimSpeechRecognizer;
        mutable QMutex mutex;
        SpeechHandler handler;
        bool wasCancelled = false;
    };

    SimSpeechRecognizer();

    QCoro::Task<bool> requestAuthorization() override;
    QStringList supportedLocales() override;
    std::shared_ptr<LocaleRecognizer> recognizer(const QString& locale) override;
    QString modelsFolder() const override { return QStringLiteral("/sim/speech-models"); }

    void setLocales(QStringList locales) { locales_ = std::move(locales); }
    // Authorisation requests wait until answer() while held; otherwise they get `allowed` at once.
    void holdAuthorization() { held_ = true; }
    void setAllowed(bool allowed) { allowed_ = allowed; }
    void answer(bool allowed);
    // Each new recognition delivers the next script's results, in order, as soon as it starts.
    void addScript(std::vector<SpeechUpdate> results) { scripts_.push_back(std::move(results)); }

    // Every recognition started so far, oldest first.
    const std::vector<std::shared_ptr<Task>>& tasks() const { return tasks_; }
    std::shared_ptr<Task> lastTask() const { return tasks_.empty() ? nullptr : tasks_.back(); }

private:
    class Locale;
    struct Waiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) { owner->waiting_.push_back(h); }
        void await_resume() const noexcept {}
        SimSpeechRecognizer* owner;
    };
    std::unique_ptr<SpeechTask> start(const QString& locale, std::shared_ptr<SpeechRequest> request,
                                      SpeechHandler handler);

    QStringList locales_;
    bool held_ = false;
    bool allowed_ = true;
    std::vector<std::coroutine_handle<>> waiting_;
    std::deque<std::vector<SpeechUpdate>> scripts_;
    std::vector<std::shared_ptr<Task>> tasks_;
};

} // namespace vx
