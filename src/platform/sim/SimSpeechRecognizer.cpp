#include "SimSpeechRecognizer.h"

#include "base/Async.h"

namespace vx {

class SimSpeechRecognizer::Locale final : public LocaleRecognizer {
public:
    Locale(SimSpeechRecognizer* owner, QString locale) : owner_(owner), locale_(std::move(locale)) {}
    QString locale() const override { return locale_; }
    bool supportsOnDevice() const override { return true; }
    std::unique_ptr<SpeechTask> recognize(std::shared_ptr<SpeechRequest> request,
                                          SpeechHandler handler) override {
        return owner_->start(locale_, std::move(request), std::move(handler));
    }

private:
    SimSpeechRecognizer* owner_;
    QString locale_;
};

namespace {
class Cancel final : public SpeechTask {
public:
    explicit Cancel(std::function<void()> fn) : fn_(std::move(fn)) {}
    void cancel() override { fn_(); }

private:
    std::function<void()> fn_;
};
} // namespace

bool SimSpeechRecognizer::Task::cancelled() const {
    QMutexLocker lock(&mutex);
    return wasCancelled;
}

void SimSpeechRecognizer::Task::deliver(const SpeechUpdate& update) {
    QMutexLocker lock(&mutex);
    if (!wasCancelled && handler) handler(update);
}

SimSpeechRecognizer::SimSpeechRecognizer() : locales_{QStringLiteral("en-US")} {}

QCoro::Task<bool> SimSpeechRecognizer::requestAuthorization() {
    if (held_) co_await Waiter{this};
    co_return allowed_;
}

void SimSpeechRecognizer::answer(bool allowed) {
    allowed_ = allowed;
    held_ = false;
    for (auto h : std::exchange(waiting_, {}))
        onMain([h] { h.resume(); });
}

QStringList SimSpeechRecognizer::supportedLocales() {
    return locales_;
}

std::shared_ptr<LocaleRecognizer> SimSpeechRecognizer::recognizer(const QString& locale) {
    const QString id = matchLocale(locales_, locale);
    if (id.isEmpty()) return nullptr;
    return std::make_shared<Locale>(this, id);
}

std::unique_ptr<SpeechTask> SimSpeechRecognizer::start(const QString& locale,
                                                       std::shared_ptr<SpeechRequest> request,
                                                       SpeechHandler handler) {
    auto task = std::make_shared<Task>();
    task->locale = locale;
    task->request = std::move(request);
    task->handler = std::move(handler);
    tasks_.push_back(task);
    if (!scripts_.empty()) {
        const std::vector<SpeechUpdate> script = std::move(scripts_.front());
        scripts_.pop_front();
        for (const SpeechUpdate& u : script)
            task->deliver(u);
    }
    return std::make_unique<Cancel>([task] {
        QMutexLocker lock(&task->mutex);
        task->wasCancelled = true;
        task->handler = nullptr;
    });
}

} // namespace vx
