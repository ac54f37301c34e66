#include "core/RecordingControl.h"

#include "base/Async.h"
#include "base/OffMain.h"
#include "captions/LiveCaptioner.h"
#include "model/StageSettings.h"
#include "recording/MovieFiles.h"
#include "stage/StageView.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace vx {

namespace {
const QString kIdleChapter = QStringLiteral("Idle screen");

QString chapterTitle(const std::optional<StageSource>& source) {
    return source ? source->title : kIdleChapter;
}

// The texts are made outside the coroutines: string literals inside them trip the compiler.
SavePanelRequest moviePanel(const QString& folder, const QString& name, bool earlier) {
    return {QStringLiteral("Save the recording"),
            earlier ? QStringLiteral("This recording was left unsaved when Velantrix last stopped.")
                    : QString(),
            folder,
            name,
            QStringLiteral("QuickTime movie"),
            QStringLiteral("mov")};
}

SavePanelRequest captionsPanel(const QString& besideMovie) {
    const QFileInfo place(besideMovie);
    return {QStringLiteral("Save the matching captions"),
            QStringLiteral("Subtitles (.srt) timed to this recording."),
            place.absolutePath(),
            place.fileName(),
            QStringLiteral("SubRip subtitles"),
            QStringLiteral("srt")};
}

AlertRequest throwAwayQuestion() {
    return {QStringLiteral("Throw this recording away?"),
            QStringLiteral("It hasn't been saved anywhere yet."),
            {QStringLiteral("Save It"), QStringLiteral("Throw Away")}};
}

QString stoppedLine(const QString& reason) {
    return QStringLiteral("The recording stopped: ") + reason;
}

QString movieNotPlaced(const QString& reason) {
    return QStringLiteral("Couldn't save the recording there: ") + reason;
}

QString captionsNotPlaced(const QString& reason) {
    return QStringLiteral("Couldn't save the captions there: ") + reason;
}

QString nothingRecorded() {
    return QStringLiteral("Nothing was recorded.");
}

QString unreadableKept(int count, const QString& folder) {
    if (count == 1)
        return QStringLiteral("An interrupted recording couldn't be read. It was kept in “%1”.").arg(folder);
    return QStringLiteral("%1 interrupted recordings couldn't be read. They were kept in “%2”.")
        .arg(count)
        .arg(folder);
}
} // namespace

RecordingControl::RecordingControl(Host& host, const Platform& platform, StageSettings& settings,
                                   StageRecorder& recorder)
    : host_(host), settings_(settings), recorder_(recorder), clock_(platform.clock),
      panels_(platform.filePanels), files_(platform.makeQueue(QStringLiteral("velantrix.recording-files"))),
      interrupted_(platform.movies, recorder.takeFolders()), frames_(platform.clock) {}

RecordingControl::~RecordingControl() {
    frames_.stop();
    files_->drain();
}

template <class Fn> auto RecordingControl::onFiles(Fn fn) {
    return offMain([queue = files_.get()](std::function<void()> job) { queue->post(std::move(job)); },
                   std::move(fn));
}

QString RecordingControl::proposedName(const QDateTime& at) {
    return QStringLiteral("Velantrix ") + at.toString(QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss")) +
           QStringLiteral(".mov");
}

int RecordingControl::recordingRate(qint64 setting) {
    return int(std::clamp<qint64>(setting, 1, 30));
}

void RecordingControl::toggle() {
    if (host_.recordingBusy()) return;
    const double now = clock_->now();
    if (isRecording()) {
        // A quick start leaves nothing busy for the double press to find.
        if (startPress_ && now - *startPress_ < kRepressGuard) return;
        spawn(stop(std::nullopt), "recording");
        return;
    }
    startPress_ = now;
    spawn(start(), "recording");
}

QCoro::Task<> RecordingControl::start() {
    StageView* view = host_.stageView();
    if (!view || isRecording()) co_return;
    host_.count(Telemetry::Feature::recording);
    host_.setRecordingBusy(true);
    const QSizeF points = view->bounds().size();
    const QSize pixels = view->compositor().outputSize();
    const double scale = pixels.isEmpty() || points.width() <= 0 ? 1.0 : pixels.width() / points.width();
    const auto alive = lifetime_.token();
    std::optional<QString> failure, note;
    try {
        auto starting = recorder_.start(points, scale, settings_.recordVoice(), settings_.microphoneID(),
                                        settings_.recordSound(), host_.stageSoundApp(),
                                        recordingRate(settings_.frameRate()));
        note = co_await starting;
    } catch (const RecorderError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!alive) co_return;
    if (failure) {
        host_.setErrorMessage(*failure);
        host_.setRecordingBusy(false);
        co_return;
    }
    started(note);
}

void RecordingControl::started(std::optional<QString> note) {
    host_.setErrorMessage(note);
    captions_.clear();
    skipChapter_ = false;
    host_.setRecordingSince(clock_->wallNow());
    if (settings_.recordChapters()) recorder_.markChapter(chapterTitle(host_.current()));
    // The composed stage, sampled at the recording's rate; the recorder drops what it can't take.
    feedFrame();
    host_.setRecordingBusy(false);
}

void RecordingControl::feedFrame() {
    if (StageView* view = host_.stageView()) {
        // The picture the stage window shows: composing here would keep its next picture from it.
        QImage picture = view->compositor().latest();
        if (picture.isNull()) picture = view->picture();
        if (!picture.isNull()) recorder_.appendFrame(picture, clock_->now());
    }
    // The next tick is due when the take's next frame is, not an interval after this one: a timer
    // re-armed from its own tick falls behind by its lag each time, and the take loses a frame
    // every second or two.
    frames_.start(std::max(0.0, recorder_.nextFrameAt() - clock_->now()), false, [this] { feedFrame(); });
}

QCoro::Task<> RecordingControl::stop(std::optional<QString> message) {
    if (!isRecording() || host_.recordingBusy()) co_return;
    host_.setRecordingBusy(true);
    startPress_.reset();
    const QDateTime start = *host_.recordingSince();
    const QDateTime now = clock_->wallNow();
    std::vector<CaptionLine> captions = std::exchange(captions_, {});
    for (CaptionLine& line : host_.runningCaptions(start, now))
        captions.push_back(std::move(line));
    skipChapter_ = false;
    frames_.stop();
    const auto alive = lifetime_.token();
    auto stopping = recorder_.stop();
    const StageRecorder::Stopped stopped = co_await stopping;
    if (!alive) co_return;
    host_.setRecordingSince(std::nullopt);
    host_.setRecordingBusy(false);
    // The recorder's own word on an unfinished movie goes after the reason it was stopped.
    std::optional<QString> line = message;
    if (stopped.message) line = line ? *line + QLatin1Char(' ') + *stopped.message : *stopped.message;
    if (line) host_.setErrorMessage(line);
    if (!stopped.movie) {
        if (!line) host_.setErrorMessage(nothingRecorded());
        co_return;
    }
    std::optional<QString> subtitles;
    if (!captions.empty())
        subtitles = LiveCaptioner::srtTranscript(captions, double(start.msecsTo(now)) / 1000.0);
    if (subtitles && stopped.take) {
        // With the take until it is saved: a program ended while the panel waits offers both again.
        auto keeping = onFiles([take = stopped.take, text = *subtitles] { take->keepSubtitles(text); });
        co_await keeping;
        if (!alive) co_return;
    }
    auto saving = save(*stopped.movie, subtitles);
    co_await saving;
    if (!alive) co_return; // the take waits for the next launch
    auto discarding = discard(stopped.take);
    co_await discarding;
}

QCoro::Task<> RecordingControl::discard(std::shared_ptr<Take> take) {
    if (!take) co_return;
    auto discarding = onFiles([take] { take->discard(); });
    co_await discarding;
}

QCoro::Task<> RecordingControl::offerInterrupted() {
    if (offered_) co_return;
    offered_ = true;
    const auto alive = lifetime_.token();
    // A quit waits for a panel showing (the save flow), never for the takes after it.
    auto claiming = onFiles([this] { return interrupted_.claim(); });
    const std::vector<std::shared_ptr<Take>> takes = co_await claiming;
    int unreadable = 0;
    for (const std::shared_ptr<Take>& take : takes) {
        if (!alive || finishing_) co_return;
        auto finishing = onFiles([this, take] { return interrupted_.finish(*take); });
        const InterruptedTakes::Recovered found = co_await finishing;
        if (!alive) co_return;
        if (finishing_ && found.movie) co_return; // offered again at the next launch
        if (found.asideIn) host_.setErrorMessage(unreadableKept(++unreadable, *found.asideIn));
        if (found.message) host_.setErrorMessage(found.message);
        if (!found.movie) continue;
        auto saving = save(*found.movie, found.subtitles, take->started());
        co_await saving;
        if (!alive) co_return;
        auto discarding = discard(take);
        co_await discarding;
    }
}

QCoro::Task<> RecordingControl::finish() {
    const auto alive = lifetime_.token();
    finishing_ = true;
    for (;;) {
        if (!alive) co_return;
        if (isRecording() && !host_.recordingBusy()) {
            auto stopping = stop(std::nullopt);
            co_await stopping;
            continue;
        }
        if (!host_.recordingBusy() && saving_ == 0) co_return;
        // A start, stop or save panel under way ends first.
        co_await sleepFor(clock_, 0.2);
    }
}

void RecordingControl::recorderFailed(const QString& text) {
    const auto alive = lifetime_.token();
    spawn(
        [](RecordingControl* self, Lifetime::Token alive, QString text) -> QCoro::Task<> {
            if (!alive) co_return;
            auto stopping = self->stop(stoppedLine(text));
            co_await stopping;
        }(this, alive, text),
        "recording failure");
}

void RecordingControl::currentChanged(const std::optional<StageSource>& old) {
    if (!isRecording()) return;
    const std::optional<StageSource>& now = host_.current();
    // Sources compare by id, not title: two windows may share a title, and a window keeps its id
    // when its title changes.
    if (settings_.recordChapters() && old != now) {
        if (skipChapter_)
            skipChapter_ = false;
        else
            recorder_.markChapter(chapterTitle(now));
    }
    if (settings_.recordSound() && settings_.soundStageOnly())
        spawn(recorder_.changeSound(host_.stageSoundApp()), "recorded sound");
}

void RecordingControl::keepCaptions(const std::vector<CaptionLine>& lines) {
    if (isRecording()) captions_.insert(captions_.end(), lines.begin(), lines.end());
}

QCoro::Task<> RecordingControl::save(QString movie, std::optional<QString> subtitles,
                                     std::optional<QDateTime> earlier) {
    const auto alive = lifetime_.token();
    ++saving_;
    const auto done = qScopeGuard([this, alive] {
        if (alive) --saving_;
    });
    std::optional<QString> notPlaced; // the line of the last place that failed
    for (;;) {
        // Awaitables are named first: temporaries inside a co_await expression are not safe with
        // this compiler.
        // A recording from an earlier run is named after its own time.
        const QDateTime named = earlier && earlier->isValid() ? earlier->toLocalTime() : clock_->wallNow();
        auto choosing = panels_->chooseSaveLocation(
            moviePanel(panels_->userFolder(UserFolder::videos), proposedName(named), earlier.has_value()));
        const std::optional<QString> target = co_await choosing;
        if (!alive) co_return;
        if (!target) {
            auto asking = panels_->ask(throwAwayQuestion());
            const std::optional<int> answer = co_await asking;
            if (!alive) co_return;
            // Only a clear "Throw Away" loses the movie; a question closed otherwise asks again.
            if (answer == 1) {
                QFile::remove(movie);
                co_return;
            }
            continue;
        }
        auto placing = onFiles([movie, to = *target] { return placeMovie(movie, to); });
        const std::optional<QString> error = co_await placing;
        if (!alive) co_return;
        if (error) {
            notPlaced = movieNotPlaced(*error);
            host_.setErrorMessage(notPlaced);
            continue;
        }
        if (notPlaced) host_.withdrawErrorMessage(*notPlaced);
        QStringList shown{*target};
        if (subtitles && !subtitles->isEmpty()) {
            auto writing = saveCaptions(*subtitles, *target);
            const std::optional<QString> srt = co_await writing;
            if (!alive) co_return;
            if (srt) shown.push_back(*srt);
        }
        panels_->reveal(shown);
        co_return;
    }
}

QCoro::Task<std::optional<QString>> RecordingControl::saveCaptions(QString text, QString movie) {
    const auto alive = lifetime_.token();
    // Beside the movie only when no file of that name is there: someone else's file is never replaced.
    auto besideMovie = onFiles([text, movie] { return writeSubtitlesBeside(movie, text); });
    const std::optional<QString> beside = co_await besideMovie;
    if (!alive || beside) co_return beside;
    auto choosing = panels_->chooseSaveLocation(captionsPanel(subtitlesPath(movie)));
    const std::optional<QString> target = co_await choosing;
    if (!alive || !target) co_return std::nullopt;
    auto writing = onFiles([text, to = *target] { return writeSubtitles(to, text); });
    const std::optional<QString> error = co_await writing;
    if (!alive) co_return std::nullopt;
    if (error) {
        host_.setErrorMessage(captionsNotPlaced(*error));
        co_return std::nullopt;
    }
    co_return *target;
}

} // namespace vx
