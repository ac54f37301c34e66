#pragma once
#include "recording/StageRecorder.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <vector>

namespace vx {

// One recording's files from its start until the presenter has saved the movie or thrown it away:
// a private folder holding the movie, a journal of when it began and of its chapter marks, and the
// subtitles of what was said once the take has stopped. The
// journal is locked while a copy of the program has the take, so no other copy ever takes it over;
// when the program dies the lock goes with it and a later launch finds the take.
// Any one thread at a time.
class Take {
public:
    // A new take in the folder of takes `takes`. Throws RecorderError.
    static std::shared_ptr<Take> begin(const QString& takes, const QDateTime& started);
    // The take in `folder` when no running copy has it; none otherwise.
    static std::shared_ptr<Take> claim(const QString& folder);
    // A take in `takes` made from a movie found on its own: it is moved in as the live movie.
    // None when the take cannot be made or the movie not moved.
    static std::shared_ptr<Take> adopt(const QString& takes, const QString& movie);
    ~Take();
    Take(const Take&) = delete;
    Take& operator=(const Take&) = delete;

    QString folder() const { return folder_; }
    // The movie the live pass records into.
    QString liveMovie() const;
    // The movies in the take's folder, the live one included.
    QStringList movies() const;
    QDateTime started() const { return started_; }
    const std::vector<StageRecorder::Chapter>& marks() const { return marks_; }

    // Adds a chapter mark to the journal; a failed write loses only the mark.
    void mark(const StageRecorder::Chapter& chapter);
    // Keeps the take's subtitles (SubRip text) with it, so a take the program leaves unsaved is
    // offered with them; false when they could not be written.
    bool keepSubtitles(const QString& srt);
    // The subtitles kept with the take; none when there are none or they can't be read.
    std::optional<QString> subtitles() const;
    // Moves the take into the folder of takes `takes` (onto another file system too); false
    // when it stays where it is.
    bool moveTo(const QString& takes);
    // Moves the take's folder into `aside` as it is; false when it could not be moved.
    bool putAside(const QString& aside);
    // Removes the take's folder with whatever is left in it.
    void discard();

    // Whether `name` is the name of a take's folder.
    static bool isTakeFolder(const QString& name);

private:
    Take(QString folder, int journal);
    void read();
    void release();

    QString folder_;
    int journal_ = -1; // open and locked while we have the take
    QString movieName_;
    QDateTime started_;
    std::vector<StageRecorder::Chapter> marks_;
};

// The folder `path` made private to this user (mode 0700, with its parents as needed), or an
// existing one of ours made so. Throws RecorderError when it cannot be had.
QString privateFolder(const QString& path);

} // namespace vx
