#include "recording/MovieFiles.h"
#include "base/LogCategories.h"
#include "recording/StageRecorder.h"
#include "recording/StageRecorderLive.h"

#include "base/OffMain.h"
#include "base/TraceLog.h"

#include <QFile>
#include <QFileInfo>

namespace vx {

namespace {
constexpr qint64 kTicks = 600; // chapter times are kept in 1/600 s
constexpr double kQuickSwitch = 0.5;
constexpr double kLateStart = 1.0;

QString couldNotFinish(QString reason) {
    if (!reason.endsWith('.') && !reason.endsWith('!') && !reason.endsWith('?')) reason += '.';
    return QStringLiteral("The recording couldn't be finished: ") + reason;
}
} // namespace

QCoro::Task<StageRecorder::Stopped> StageRecorder::stop() {
    accepting_ = false;
    const double end = clock_->now();
    auto finishing = offMain(onQueue(), [this, end] { return finishWriting(end); });
    const Finished live = co_await finishing;
    if (!live.movie)
        co_return Stopped{std::nullopt,
                          live.problem ? std::optional(couldNotFinish(*live.problem)) : std::nullopt,
                          {}};
    auto rewriting = offMain(onQueue(), [movies = movies_, live] {
        Stopped s = finishMovie(*movies, *live.movie, live.chapters);
        // A live pass that broke off left a movie cut short: say so even when it was finished.
        if (!s.message && live.problem) s.message = couldNotFinish(*live.problem);
        s.take = live.take;
        return s;
    });
    co_return co_await rewriting;
}

StageRecorder::Finished StageRecorder::finishWriting(double end) {
    Live& l = *live_;
    l.microphone.reset();
    l.sound.reset();
    Finished f;
    f.chapters = std::exchange(l.chapters, {});
    l.startPTS.reset();
    if (!l.writer) {
        if (l.take) l.take->discard();
        l.take.reset();
        return f;
    }
    if (!l.begun) { // no frame ever came: there is no movie
        cancelWriting();
        return f;
    }
    // A writer that failed on the way still closes what it wrote: the movie survives up to there.
    const bool completed = l.writer->finish(end);
    const QString path = l.writer->path();
    if (!completed) {
        f.problem = l.writer->error().isEmpty() ? QStringLiteral("unknown reason") : l.writer->error();
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: the recording stopped short: ") + *f.problem;
    }
    l.writer.reset();
    l.voiceTrack = l.soundTrack = -1;
    std::shared_ptr<Take> take = std::exchange(l.take, nullptr);
    if (!completed) {
        const std::optional<MovieSummary> kept = movies_->inspect(path);
        if (!kept || !kept->picture) { // nothing in it can be played
            if (take) take->discard();
            QFile::remove(path);
            return f;
        }
    }
    f.movie = path;
    f.take = std::move(take);
    return f;
}

StageRecorder::Stopped StageRecorder::finishMovie(MovieService& movies, const QString& movie,
                                                  const std::vector<Chapter>& chapters) {
    const std::optional<MovieSummary> summary = movies.inspect(movie);
    if (!summary || !summary->picture)
        return {movie, couldNotFinish(QStringLiteral("the movie couldn't be read back")), {}};
    const std::vector<ChapterRange> ranges = chapterSamples(chapters, summary->duration);
    if (summary->soundTracks <= 1 && ranges.empty()) return {movie, std::nullopt, {}}; // nothing to finish
    std::vector<MovieChapter> marks;
    for (const ChapterRange& r : ranges)
        if (const auto text = chapterText(r.title))
            marks.push_back({double(r.start) / kTicks, double(r.start + r.duration) / kTicks, *text});
    const QString finished = newMoviePath(QFileInfo(movie).path());
    try {
        movies.rewrite(movie, finished, marks);
    } catch (const MovieError& e) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: the recording's finishing pass failed: ") + e.description();
        return {movie, couldNotFinish(e.description()), {}};
    }
    QFile::remove(movie);
    return {finished, std::nullopt, {}};
}

std::vector<StageRecorder::ChapterRange> StageRecorder::chapterSamples(const std::vector<Chapter>& marks,
                                                                       double duration) {
    if (!(duration > 0)) return {};
    std::vector<Chapter> kept;
    for (const Chapter& m : marks) {
        Chapter c{m.at >= 0 ? m.at : 0, m.title.trimmed()}; // not a number counts as 0 too
        if (!c.title.isEmpty() && c.at < duration) kept.push_back(std::move(c));
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Chapter& a, const Chapter& b) { return a.at < b.at; });
    std::vector<Chapter> merged;
    for (Chapter& c : kept) {
        if (merged.empty())
            merged.push_back(std::move(c));
        else if (c.at - merged.back().at < kQuickSwitch)
            merged.back().title = std::move(c.title); // quick switches: the last title at the first time
        else if (c.title != merged.back().title)
            merged.push_back(std::move(c));
    }
    if (merged.empty()) return {};
    if (merged.front().at < kLateStart)
        merged.front().at = 0;
    else
        merged.insert(merged.begin(), {0, QStringLiteral("Start")});
    std::vector<ChapterRange> ranges;
    const auto ticks = [](double seconds) { return qint64(std::llround(seconds * kTicks)); };
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const qint64 start = ticks(merged[i].at);
        const qint64 end = i + 1 < merged.size() ? ticks(merged[i + 1].at) : ticks(duration);
        if (end > start) ranges.push_back({start, end - start, merged[i].title});
    }
    return ranges;
}

std::optional<QByteArray> StageRecorder::chapterText(const QString& title) {
    QByteArray bytes = title.toUtf8();
    if (bytes.size() > 0xFFFF) return std::nullopt; // a chapter sample counts its bytes in 16 bits
    return bytes;
}

} // namespace vx
