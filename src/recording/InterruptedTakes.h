#pragma once
#include "recording/StageRecorder.h"
#include "recording/Take.h"

namespace vx {

// The takes an earlier run of the program left unsaved: cut off by a crash, or by a session that
// ended while the save panel waited. They are found, brought into the kept folder and finished as a
// stop would finish them, to be offered again. Blocking file work: a worker thread, one call at a
// time.
class InterruptedTakes {
public:
    InterruptedTakes(std::shared_ptr<MovieService> movies, StageRecorder::TakeFolders folders);

    // Claims every take no running copy of the program has, oldest first; takes in the temporary
    // folder (movies of older versions too) move to the kept folder when they can.
    std::vector<std::shared_ptr<Take>> claim();

    // A claimed take, finished.
    struct Recovered {
        std::optional<QString> movie;     // to offer for saving; none: nothing to offer
        std::optional<QString> message;   // for the status line
        std::optional<QString> asideIn;   // it couldn't be read and was kept in this folder
        std::optional<QString> subtitles; // kept with the take, to be saved beside the movie
    };
    // Finishes a claimed take as a stop would. A take with nothing recorded is removed; one that
    // can't be read is put aside, never removed.
    Recovered finish(Take& take);

    // Where unreadable takes are kept, beside the takes of `folder`.
    static QString asideFolder(const QString& takes);

private:
    std::optional<QString> keptFolder() const;
    QString temporaryFolder() const;
    Recovered putAside(Take& take);

    std::shared_ptr<MovieService> movies_;
    StageRecorder::TakeFolders folders_;
};

} // namespace vx
