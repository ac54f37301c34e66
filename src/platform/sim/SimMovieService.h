#pragma once
#include "platform/MovieService.h"

#include <QMutex>
#include <map>

namespace vx {

// What a scripted movie received.
struct SimMovie {
    MovieFormat format;
    std::optional<double> sessionStart;
    std::vector<double> pictureTimes;
    std::vector<std::vector<double>> soundTimes; // chunk times per track
    std::optional<double> end;                   // set by a finish
    std::vector<MovieChapter> chapters;          // set by a rewrite
    QString rewrittenFrom;
    bool cutToWholeFragments = false; // by keepWholeFragments
    bool damaged = false;
};

// Scripted movies: files are made (and removed) as the real service would, with placeholder
// content; what was appended is recorded; room, failures and finishing can be set.
class SimMovieService final : public MovieService {
public:
    std::unique_ptr<MovieWriter> createWriter(const QString& path, const MovieFormat& format) override;
    std::optional<MovieSummary> inspect(const QString& path) override;
    bool keepWholeFragments(const QString& path) override;
    void rewrite(const QString& input, const QString& output,
                 const std::vector<MovieChapter>& chapters) override;

    // What was written to a path so far (also for files since removed).
    SimMovie movie(const QString& path) const;
    QString lastPath() const;
    // The last movie a finishing pass made.
    QString lastFinished() const;

    void setPictureRoom(bool room);
    void setSoundRoom(bool room);
    void failNextCreate(const QString& reason);
    // The open writer breaks: its status turns failed with this error.
    void breakWriting(const QString& reason);
    // The next finish does not complete; the file stays.
    void failNextFinish(const QString& reason);
    void failNextRewrite(const QString& reason);
    // The movie at `path` can no longer be read, as a damaged file couldn't.
    void damage(const QString& path);

private:
    class Writer;
    mutable QMutex mutex_;
    std::map<QString, SimMovie> movies_;
    QString lastPath_, lastFinished_;
    bool pictureRoom_ = true;
    bool soundRoom_ = true;
    std::optional<QString> createFailure_, finishFailure_, rewriteFailure_, breakage_;
};

} // namespace vx
