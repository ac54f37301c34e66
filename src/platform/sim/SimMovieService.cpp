#include "platform/sim/SimMovieService.h"

#include <QFile>

namespace vx {

namespace {
void createExclusively(const QString& path, const QByteArray& content) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw MovieError(QStringLiteral("can't create %1").arg(path));
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(content);
}
} // namespace

class SimMovieService::Writer final : public MovieWriter {
public:
    Writer(SimMovieService* owner, QString path) : owner_(owner), path_(std::move(path)) {}
    QString path() const override { return path_; }
    Status status() const override {
        QMutexLocker lock(&owner_->mutex_);
        if (status_ == Status::writing && owner_->breakage_) return Status::failed;
        return status_;
    }
    QString error() const override {
        QMutexLocker lock(&owner_->mutex_);
        return owner_->breakage_.value_or(error_);
    }
    bool pictureReady() const override {
        QMutexLocker lock(&owner_->mutex_);
        return owner_->pictureRoom_;
    }
    bool soundReady(int) const override {
        QMutexLocker lock(&owner_->mutex_);
        return owner_->soundRoom_;
    }
    void startSession(double at) override {
        record([&](SimMovie& m) { m.sessionStart = at; });
    }
    void appendPicture(const QImage&, double at) override {
        record([&](SimMovie& m) { m.pictureTimes.push_back(at); });
    }
    void appendSound(int track, const AudioChunk& chunk) override {
        record([&](SimMovie& m) {
            if (track >= 0 && track < int(m.soundTimes.size()))
                m.soundTimes[std::size_t(track)].push_back(chunk.at);
        });
    }
    bool finish(double at) override {
        QMutexLocker lock(&owner_->mutex_);
        owner_->movies_[path_].end = at;
        if (owner_->breakage_ || owner_->finishFailure_) {
            error_ = owner_->breakage_.value_or(*owner_->finishFailure_);
            owner_->finishFailure_.reset();
            owner_->breakage_.reset();
            status_ = Status::failed;
            return false;
        }
        status_ = Status::completed;
        return true;
    }
    void cancel() override {
        QFile::remove(path_);
        QMutexLocker lock(&owner_->mutex_);
        status_ = Status::cancelled;
    }

private:
    template <class F> void record(F f) {
        QMutexLocker lock(&owner_->mutex_);
        if (status_ == Status::writing && !owner_->breakage_) f(owner_->movies_[path_]);
    }
    SimMovieService* owner_;
    QString path_;
    Status status_ = Status::writing;
    QString error_;
};

std::unique_ptr<MovieWriter> SimMovieService::createWriter(const QString& path, const MovieFormat& format) {
    {
        QMutexLocker lock(&mutex_);
        if (createFailure_) throw MovieError(*std::exchange(createFailure_, std::nullopt));
    }
    createExclusively(path, "live movie");
    QMutexLocker lock(&mutex_);
    SimMovie& m = movies_[path];
    m = SimMovie{};
    m.format = format;
    m.soundTimes.resize(std::size_t(std::max(0, format.soundTracks)));
    lastPath_ = path;
    return std::make_unique<Writer>(this, path);
}

std::optional<MovieSummary> SimMovieService::inspect(const QString& path) {
    QMutexLocker lock(&mutex_);
    auto it = movies_.find(path);
    if (it == movies_.end() || !QFile::exists(path) || it->second.damaged) return std::nullopt;
    const SimMovie* m = &it->second;
    if (!m->rewrittenFrom.isEmpty()) m = &movies_[m->rewrittenFrom];
    MovieSummary s;
    s.picture = !m->pictureTimes.empty() && m->sessionStart.has_value();
    if (!s.picture) return s;
    s.soundTracks = m->format.soundTracks;
    for (const auto& t : m->soundTimes)
        s.filledSoundTracks += t.empty() ? 0 : 1;
    s.duration = m->end.value_or(m->pictureTimes.back()) - *m->sessionStart;
    return s;
}

bool SimMovieService::keepWholeFragments(const QString& path) {
    QMutexLocker lock(&mutex_);
    auto it = movies_.find(path);
    if (it == movies_.end() || !QFile::exists(path) || it->second.damaged) return false;
    it->second.cutToWholeFragments = true;
    return true;
}

void SimMovieService::rewrite(const QString& input, const QString& output,
                              const std::vector<MovieChapter>& chapters) {
    {
        QMutexLocker lock(&mutex_);
        if (rewriteFailure_) throw MovieError(*std::exchange(rewriteFailure_, std::nullopt));
        if (!movies_.contains(input) || !QFile::exists(input)) throw MovieError(QStringLiteral("no movie"));
    }
    createExclusively(output, "finished movie");
    QMutexLocker lock(&mutex_);
    SimMovie& m = movies_[output];
    m = SimMovie{};
    m.rewrittenFrom = input;
    m.chapters = chapters;
    lastFinished_ = output;
}

QString SimMovieService::lastFinished() const {
    QMutexLocker lock(&mutex_);
    return lastFinished_;
}

SimMovie SimMovieService::movie(const QString& path) const {
    QMutexLocker lock(&mutex_);
    auto it = movies_.find(path);
    return it == movies_.end() ? SimMovie{} : it->second;
}

QString SimMovieService::lastPath() const {
    QMutexLocker lock(&mutex_);
    return lastPath_;
}

void SimMovieService::setPictureRoom(bool room) {
    QMutexLocker lock(&mutex_);
    pictureRoom_ = room;
}
void SimMovieService::setSoundRoom(bool room) {
    QMutexLocker lock(&mutex_);
    soundRoom_ = room;
}
void SimMovieService::failNextCreate(const QString& reason) {
    QMutexLocker lock(&mutex_);
    createFailure_ = reason;
}
void SimMovieService::breakWriting(const QString& reason) {
    QMutexLocker lock(&mutex_);
    breakage_ = reason;
}
void SimMovieService::failNextFinish(const QString& reason) {
    QMutexLocker lock(&mutex_);
    finishFailure_ = reason;
}
void SimMovieService::damage(const QString& path) {
    QMutexLocker lock(&mutex_);
    movies_[path].damaged = true;
}
void SimMovieService::failNextRewrite(const QString& reason) {
    QMutexLocker lock(&mutex_);
    rewriteFailure_ = reason;
}

} // namespace vx
