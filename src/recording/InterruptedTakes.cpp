#include "recording/InterruptedTakes.h"
#include "base/LogCategories.h"
#include "recording/MovieFiles.h"

#include "base/TraceLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace vx {

InterruptedTakes::InterruptedTakes(std::shared_ptr<MovieService> movies, StageRecorder::TakeFolders folders)
    : movies_(std::move(movies)), folders_(std::move(folders)) {}

QString InterruptedTakes::asideFolder(const QString& takes) {
    return QDir(takes).filePath(QStringLiteral("unreadable"));
}

std::optional<QString> InterruptedTakes::keptFolder() const {
    if (folders_.kept.isEmpty()) return std::nullopt;
    try {
        return privateFolder(folders_.kept);
    } catch (const RecorderError& e) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: earlier recordings stay in the temporary folder: ") +
                   e.description();
        return std::nullopt;
    }
}

std::vector<std::shared_ptr<Take>> InterruptedTakes::claim() {
    std::vector<std::shared_ptr<Take>> found;
    const std::optional<QString> kept = keptFolder();
    const auto claimIn = [&](const QString& folder, bool bringIn) {
        const QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
            if (!Take::isTakeFolder(name)) continue;
            std::shared_ptr<Take> take = Take::claim(dir.filePath(name));
            if (!take) continue; // another copy of the program has it
            if (bringIn && kept) take->moveTo(*kept);
            found.push_back(std::move(take));
        }
    };
    if (kept) claimIn(*kept, false);
    // The temporary folder is emptied at reboot: what is found there moves to the kept folder.
    if (const std::optional<QString> temporary = existingRecordingFolder(folders_.temporaryRoot)) {
        claimIn(*temporary, true);
        // Movies on their own, as versions before takes left them.
        const QDir dir(*temporary);
        for (const QString& name :
             dir.entryList({QStringLiteral("Velantrix-*.mov")}, QDir::Files | QDir::NoSymLinks))
            if (auto take = Take::adopt(kept.value_or(*temporary), dir.filePath(name)))
                found.push_back(std::move(take));
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        const auto key = [](const Take& t) {
            return t.started().isValid() ? t.started().toMSecsSinceEpoch()
                                         : std::numeric_limits<qint64>::max();
        };
        return key(*a) < key(*b);
    });
    return found;
}

InterruptedTakes::Recovered InterruptedTakes::finish(Take& take) {
    const QString live = take.liveMovie();
    QStringList others = take.movies();
    others.removeAll(live);
    if (!live.isEmpty() && QFileInfo::exists(live)) {
        // Cut off mid-fragment, a movie would play to its end only with errors.
        if (!movies_->keepWholeFragments(live)) return putAside(take);
        const std::optional<MovieSummary> summary = movies_->inspect(live);
        if (!summary) return putAside(take);
        if (!summary->picture) { // stopped before anything was recorded, as a stop would
            take.discard();
            return {};
        }
        for (const QString& other : others) // what a finishing pass cut short had begun
            QFile::remove(other);
        StageRecorder::Stopped finished = StageRecorder::finishMovie(*movies_, live, take.marks());
        return {finished.movie, finished.message, {}, take.subtitles()};
    }
    // The finishing pass had run and its movie waited to be saved.
    for (const QString& movie : others)
        if (const auto summary = movies_->inspect(movie); summary && summary->picture)
            return {movie, {}, {}, take.subtitles()};
    if (others.isEmpty()) { // saved or thrown away just before the end
        take.discard();
        return {};
    }
    return putAside(take);
}

InterruptedTakes::Recovered InterruptedTakes::putAside(Take& take) {
    const QString aside = asideFolder(QFileInfo(take.folder()).absolutePath());
    if (!take.putAside(aside)) {
        qCWarning(lcRecording).noquote()
            << QStringLiteral("Velantrix: an unreadable recording couldn't be put aside: ") + take.folder();
        return {std::nullopt, std::nullopt, QFileInfo(take.folder()).absolutePath()};
    }
    return {std::nullopt, std::nullopt, aside};
}

} // namespace vx
