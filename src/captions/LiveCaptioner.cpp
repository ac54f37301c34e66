#include "LiveCaptioner.h"

#include "base/OffMain.h"

#include <QLocale>
#include <algorithm>

namespace vx {

namespace {
bool hasRegion(const QString& id) {
    return id.contains('-') || id.contains('_');
}

// A locale's name as someone speaking `in`'s language would read it: in that language when it is
// the locale's own, else in English (the only other language the names are known in); the
// identifier itself when the locale is unknown.
QString languageName(const QString& id, const QLocale& in) {
    const QLocale locale(id);
    if (locale.language() == QLocale::C) return id;
    const bool native = in.language() == locale.language() && in.language() != QLocale::English;
    // The language's own name, not its regional variant's ("Deutsch", not "Österreichisches Deutsch").
    QString name = native ? QLocale(locale.language()).nativeLanguageName()
                          : QLocale::languageToString(locale.language());
    if (hasRegion(id))
        name += QStringLiteral(" (") +
                (native ? locale.nativeTerritoryName() : QLocale::territoryToString(locale.territory())) +
                ')';
    return name;
}

// This computer's language; the plain C locale of a bare session reads as US English.
QString systemLocale() {
    const QLocale system = QLocale::system();
    if (system.language() == QLocale::C) return QStringLiteral("en-US");
    return system.name().replace('_', '-');
}

bool isDictationOff(const SpeechError& error) {
    return error.code() == SpeechError::Code::modelUnavailable;
}

// Inserts after the last line that starts no later, so equal starts keep the order they ended in.
void insertInto(std::vector<LiveCaptioner::Line>& lines, LiveCaptioner::Line line) {
    const QString& t = line.text;
    qsizetype b = 0, e = t.size();
    while (b < e && (t[b] == ' ' || t[b] == '\t'))
        ++b;
    while (e > b && (t[e - 1] == ' ' || t[e - 1] == '\t'))
        --e;
    if (b == e) return;
    line.text = t.mid(b, e - b);
    const auto after = std::upper_bound(lines.begin(), lines.end(), line.at,
                                        [](double at, const LiveCaptioner::Line& l) { return at < l.at; });
    lines.insert(after, std::move(line));
}
} // namespace

LiveCaptioner::LiveCaptioner(const Platform& platform)
    : platform_(platform), restartTimer_(platform.clock), router_(platform.clock),
      audioQueue_(platform.makeQueue(QStringLiteral("velantrix.captions"))),
      audioGate_(std::make_shared<QueueGate>(audioQueue_.get())) {}

LiveCaptioner::~LiveCaptioner() {
    lifetime_.end();
    audioGate_->close();
    microphone_.reset();
    meeting_.reset();
    for (auto& [_, hearing] : hearings_)
        hearing.task->cancel();
    audioQueue_.reset(); // finishes its jobs while the router still exists
}

double LiveCaptioner::sinceBegan() const {
    return platform_.clock->now() - began_;
}

void LiveCaptioner::fail(const ErrorHandler& handler, std::exception_ptr error) {
    if (!handler) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        handler(e);
    }
}

QCoro::Task<> LiveCaptioner::start(QString microphoneID, QString language, bool others) {
    if (running_) co_return;
    const int attempt = ++attempt_;
    lines_.clear();
    const auto alive = lifetime_.token();
    const std::shared_ptr<SpeechRecognizer> speech = platform_.speech;

    const bool allowed = co_await speech->requestAuthorization();
    if (!allowed) throw CaptionError(CaptionError::Code::speechDenied);
    if (!alive || attempt != attempt_ || running_) co_return;

    const QString locale = language.isEmpty() ? systemLocale() : language;
    auto recognizer = speech->recognizer(locale);
    if (!recognizer || !recognizer->supportsOnDevice())
        throw CaptionError(CaptionError::Code::notOnDevice, languageName(locale, QLocale(locale)),
                           speech->modelsFolder());
    recognizer_ = std::move(recognizer);

    // Opening talks to the sound server, so it runs on the captions queue.
    auto opening = offMain(postThrough(audioGate_), [this, microphoneID, attempt, alive] {
        return openMicrophone(microphoneID, attempt, alive);
    });
    std::shared_ptr<AudioStream> microphone;
    std::exception_ptr openError;
    try {
        microphone = co_await opening;
    } catch (...) {
        openError = std::current_exception();
    }
    if (!alive) co_return;
    if (attempt != attempt_ || running_) {
        if (microphone) audioGate_->post([m = std::move(microphone)] {});
        co_return;
    }
    if (openError) std::rethrow_exception(openError);

    microphone_ = std::move(microphone);
    hearings_.clear();
    quickFailures_ = 0;
    quickOthersFailures_ = 0;
    began_ = platform_.clock->now();
    running_ = true;
    audioGate_->post([this, alive, attempt, others] {
        router_.onRecognition = [this, alive, attempt](std::shared_ptr<SpeechRequest> request, int number,
                                                       Speaker speaker, double replayed) {
            onMain([this, alive, attempt, request, number, speaker, replayed] {
                if (!alive) return request->endAudio();
                beginHearing(request, number, speaker, replayed, attempt);
            });
        };
        router_.begin(others);
    });
    if (others) startMeetingAudio();
}

std::shared_ptr<AudioStream> LiveCaptioner::openMicrophone(const QString& id, int attempt,
                                                           Lifetime::Token alive) {
    auto onChunk = [this, gate = audioGate_](AudioChunk chunk) {
        gate->post([this, chunk = std::move(chunk)] { router_.takeMicrophone(chunk); });
    };
    auto onStop = [this, alive, attempt](const AudioInputError& error) {
        onMain([this, alive, attempt, e = std::make_exception_ptr(error)] {
            if (alive) microphoneStopped(attempt, e);
        });
    };
    auto open = [&](const QString& device) {
        return platform_.audioInput->openMicrophone(device, SpeechRequest::kSampleRate, 1, onChunk, onStop);
    };
    try {
        try {
            return open(id);
        } catch (const AudioInputError& e) {
            if (e.code() != AudioInputError::Code::NoDevice || id.isEmpty()) throw;
        }
        return open({}); // the chosen microphone is gone: the default one
    } catch (const AudioInputError& e) {
        if (e.code() == AudioInputError::Code::NoDevice) throw CaptionError(CaptionError::Code::noMicrophone);
        if (e.code() == AudioInputError::Code::Denied)
            throw CaptionError(CaptionError::Code::microphoneDenied);
        throw;
    }
}

void LiveCaptioner::beginHearing(std::shared_ptr<SpeechRequest> request, int number, Speaker speaker,
                                 double replayed, int attempt) {
    if (!running_ || attempt != attempt_ || !recognizer_) return request->endAudio();
    current_ = number;
    currentStart_ = platform_.clock->now();
    const auto alive = lifetime_.token();
    auto task = recognizer_->recognize(request, [this, alive, number](const SpeechUpdate& update) {
        onMain([this, alive, number, update] {
            if (alive) takeResult(update, number);
        });
    });
    hearings_[number] =
        Hearing{std::move(task), Line{std::max(0.0, sinceBegan() - replayed), {}, speaker, {}},
                std::move(request), replayed};
    restartTimer_.start(45.0, false, [this, number] { nextHearing(number); });
}

void LiveCaptioner::nextHearing(int number) {
    if (!running_) return;
    // A request that was already replaced is not rotated again.
    audioGate_->post([this, number] {
        if (router_.request && router_.number == number) router_.startRequest();
    });
}

void LiveCaptioner::takeResult(const SpeechUpdate& update, int number) {
    if (!running_) return;
    const auto it = hearings_.find(number);
    if (it == hearings_.end()) return;
    Hearing& hearing = it->second;
    Line& line = hearing.line;
    if (!update.text.isEmpty()) {
        // A hearing begins as soon as the one before ends, often long before anyone speaks, so the
        // line starts with its words: where the recogniser times them, on the request's sound
        // (which need not begin with the hearing: a new microphone takes a moment); else at the
        // first result that holds words, dated back by the replay like the hearing.
        const double now = sinceBegan();
        const std::optional<double> heard = hearing.request->firstHeard();
        if (update.wordsFrom && heard)
            line.at = std::clamp(*heard - began_ + *update.wordsFrom, 0.0, now);
        else if (line.text.isEmpty())
            line.at = std::max(0.0, now - hearing.replayed);
        line.text = update.text;
        line.end = std::max(line.at, now);
        if (number == current_) showText(update.text);
    }
    if (!update.error && !update.final) return;

    const Line finished = line;
    hearings_.erase(it);
    insertInto(lines_, finished);
    if (number != current_) return;

    const bool quick = update.error && platform_.clock->now() - currentStart_ < 1.0;
    int& failures = finished.speaker == Speaker::others ? quickOthersFailures_ : quickFailures_;
    if (update.error && isDictationOff(*update.error)) {
        stop();
        fail(onFailure, std::make_exception_ptr(CaptionError(CaptionError::Code::dictationOff, {},
                                                             platform_.speech->modelsFolder())));
        return;
    }
    if (!quick) {
        failures = 0;
    } else if (finished.speaker == Speaker::others) {
        if (++failures >= 3 && meeting_ && running_) {
            stopMeetingAudio();
            fail(onOthersUnheard, std::make_exception_ptr(*update.error));
        }
    } else if (++failures >= 5) {
        stop();
        fail(onFailure, std::make_exception_ptr(*update.error));
        return;
    }
    nextHearing(number);
}

void LiveCaptioner::insertLine(Line line) {
    insertInto(lines_, std::move(line));
}

void LiveCaptioner::showText(const QString& text) {
    if (onText) onText(text);
    const int number = ++silenceNumber_;
    platform_.clock->schedule(4.0, [this, alive = lifetime_.token(), number] {
        if (alive && silenceNumber_ == number && onText) onText(QString());
    });
}

std::vector<LiveCaptioner::Line> LiveCaptioner::stop() {
    ++attempt_;
    if (running_) {
        running_ = false;
        restartTimer_.stop();
        for (auto& [_, hearing] : hearings_) {
            insertLine(hearing.line);
            hearing.task->cancel();
        }
        hearings_.clear();
        stopMeetingAudio();
        audioGate_->post([this, microphone = std::move(microphone_)]() mutable {
            router_.finish();
            microphone.reset();
        });
        if (onText) onText(QString());
    }
    return lines_;
}

std::vector<LiveCaptioner::Line> LiveCaptioner::linesSoFar() const {
    std::vector<Line> lines = lines_;
    for (const auto& [_, hearing] : hearings_)
        insertInto(lines, hearing.line);
    return lines;
}

void LiveCaptioner::startMeetingAudio() {
    auto audio = std::make_shared<CallAudio>(platform_, audioGate_);
    const std::weak_ptr<CallAudio> weakAudio = audio;
    const auto alive = lifetime_.token();
    audio->onSound = [this](const AudioChunk& chunk) { router_.takeMeeting(chunk); };
    audio->onSpeech = [this](bool speech) { voiceHeard(speech); };
    audio->onStop = [this, alive, weakAudio](std::exception_ptr error) {
        onMain([this, alive, weakAudio, error] {
            auto a = weakAudio.lock();
            if (alive && a) meetingStopped(a, error);
        });
    };
    meeting_ = audio;
    spawn(startCall(audio), "listening to the call");
}

QCoro::Task<> LiveCaptioner::startCall(std::shared_ptr<CallAudio> audio) {
    const auto alive = lifetime_.token();
    std::exception_ptr error;
    try {
        co_await audio->start();
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) {
        co_await audio->stop();
    } else if (error) {
        if (running_ && meeting_ == audio) {
            stopMeetingAudio();
            fail(onOthersUnheard, error);
        }
    } else if (meeting_ != audio) {
        co_await audio->stop(); // stopped or replaced while starting
    }
}

void LiveCaptioner::stopMeetingAudio() {
    if (!meeting_) return;
    auto audio = std::move(meeting_);
    meeting_.reset();
    audioGate_->post([audio] {
        audio->onSound = nullptr;
        audio->onSpeech = nullptr;
    });
    spawn(audio->stop(), "stopping the call's sound");
}

void LiveCaptioner::voiceHeard(bool speech) {
    if (speech) {
        router_.gate.lastSpeech = platform_.clock->now();
        router_.gate.quietInARow = 0;
    } else {
        ++router_.gate.quietInARow;
    }
    router_.followVoice();
}

void LiveCaptioner::meetingStopped(const std::shared_ptr<CallAudio>& audio, std::exception_ptr error) {
    if (!running_ || meeting_ != audio) return;
    stopMeetingAudio();
    fail(onOthersUnheard, error);
}

void LiveCaptioner::microphoneStopped(int attempt, std::exception_ptr error) {
    if (!running_ || attempt != attempt_) return;
    stop();
    fail(onFailure, error);
}

std::vector<std::pair<QString, QString>> LiveCaptioner::onDeviceLanguages() {
    if (!languages_) {
        const QLocale display(systemLocale());
        std::vector<std::pair<QString, QString>> found;
        for (const QString& id : platform_.speech->supportedLocales()) {
            const auto recognizer = platform_.speech->recognizer(id);
            if (recognizer && recognizer->supportsOnDevice())
                found.emplace_back(id, languageName(id, display));
        }
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        languages_ = std::move(found);
    }
    return *languages_;
}

QUrl LiveCaptioner::dictationSettingsURL() const {
    return QUrl::fromLocalFile(platform_.speech->modelsFolder());
}

} // namespace vx
