#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "captions/CaptionLine.h"
#include "model/StageSource.h"
#include "platform/Platform.h"
#include "recording/InterruptedTakes.h"
#include "recording/StageRecorder.h"
#include "telemetry/Telemetry.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class StageSettings;
class StageView;

// Recording as the stage model drives it: starting and stopping the stage recorder, feeding it the
// composed stage pictures, the chapters and the sound that follow the stage, the captions spoken
// meanwhile, and the save flow that never lets a finished movie go without the presenter's word.
// Main thread only.
class RecordingControl {
public:
    // What recording needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual SoundChoice stageSoundApp() const = 0;
        virtual const std::optional<QDateTime>& recordingSince() const = 0;
        virtual void setRecordingSince(std::optional<QDateTime> value) = 0;
        virtual bool recordingBusy() const = 0;
        virtual void setRecordingBusy(bool value) = 0;
        // The lines of the caption run under way that fall between `start` and `now`, timed from
        // `start`; empty while no captions run.
        virtual std::vector<CaptionLine> runningCaptions(const QDateTime& start, const QDateTime& now) = 0;

    protected:
        ~Host() = default;
    };

    RecordingControl(Host& host, const Platform& platform, StageSettings& settings, StageRecorder& recorder);
    ~RecordingControl();

    bool isRecording() const { return host_.recordingSince().has_value(); }
    // The record command: starts a recording, or stops the one running; ignored while busy and
    // within `kRepressGuard` of the press that started the take.
    void toggle();
    // A second press this soon after the starting one is the same press, not a stop.
    static constexpr double kRepressGuard = 0.5;
    // Starts recording the stage; never throws (a failure goes to the status line).
    QCoro::Task<> start();
    // Stops the running recording and offers the movie for saving; `message` goes to the status line.
    QCoro::Task<> stop(std::optional<QString> message);
    // Before the program quits: stops a running recording and waits until every movie is saved or
    // thrown away.
    QCoro::Task<> finish();
    // Offers the recordings an earlier run left unsaved, one after the other, through the same save
    // flow; once per run. A quit under way leaves the rest for the next launch.
    QCoro::Task<> offerInterrupted();
    // The recorder's report that the running recording broke.
    void recorderFailed(const QString& text);
    // The stage changed from `old`: a chapter and the recorded sound follow it.
    void currentChanged(const std::optional<StageSource>& old);
    // The next change of source marks no chapter (a scene marks its own).
    void skipNextSourceChapter(bool skip = true) { skipChapter_ = skip; }
    bool skipsNextSourceChapter() const { return skipChapter_; }
    // Caption lines of a caption session that ended during the recording, already timed to it;
    // emptied when a recording starts.
    void keepCaptions(const std::vector<CaptionLine>& lines);

    // The save flow for a finished movie and its subtitles, if any; returns once the movie is saved
    // or thrown away. `earlier`: when a recording an earlier run left began.
    QCoro::Task<> save(QString movie, std::optional<QString> subtitles,
                       std::optional<QDateTime> earlier = std::nullopt);
    // Writes the subtitles beside the saved movie, or where the presenter chooses; their location.
    QCoro::Task<std::optional<QString>> saveCaptions(QString text, QString movie);

    SerialQueue& fileQueue() const { return *files_; }

    static QString proposedName(const QDateTime& at);
    // Frames per second for a frame-rate setting.
    static int recordingRate(qint64 setting);

private:
    // `note`: the recorder's word on a take that runs without what was asked for.
    void started(std::optional<QString> note);
    // Removes a take whose movie was saved or thrown away.
    QCoro::Task<> discard(std::shared_ptr<Take> take);
    void feedFrame();
    template <class Fn> auto onFiles(Fn fn);

    Host& host_;
    StageSettings& settings_;
    StageRecorder& recorder_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<FilePanels> panels_;
    std::unique_ptr<SerialQueue> files_; // moves and writes of saved files, earlier takes
    InterruptedTakes interrupted_;          // on files_
    Timer frames_;
    std::vector<CaptionLine> captions_;
    bool skipChapter_ = false;
    // When the record command started the take.
    std::optional<double> startPress_;
    int saving_ = 0; // save flows under way
    bool offered_ = false;
    bool finishing_ = false; // the program quits
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
