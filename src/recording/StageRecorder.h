#pragma once
#include "base/Lifetime.h"
#include "base/DescribedError.h"
#include "platform/AudioInput.h"
#include "platform/Platform.h"
#include "platform/ShareableContent.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QString>
#include <atomic>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vx {

class Take;

// Which computer sound a recording takes: all of it, one application's, or none.
struct SoundChoice {
    enum class Kind { allSound, application, noApplication };
    Kind kind = Kind::allSound;
    std::optional<RunningApplication> application;

    static SoundChoice all() { return {}; }
    static SoundChoice none() { return {Kind::noApplication, std::nullopt}; }
    static SoundChoice of(RunningApplication app) { return {Kind::application, std::move(app)}; }
    bool operator==(const SoundChoice& o) const {
        return kind == o.kind && (kind != Kind::application ||
                                  (application && o.application && application->pid == o.application->pid));
    }
};

// Why a recording did not start, with a description for the status line.
class RecorderError : public DescribedError {
public:
    enum class Code { cannotWrite, noStage, microphoneDenied };
    RecorderError(Code code, const QString& description) : DescribedError(description), code_(code) {}
    static RecorderError cannotWrite(const QString& reason);
    static RecorderError noStage();
    static RecorderError microphoneDenied();
    Code code() const { return code_; }

private:
    Code code_;
};

// Records what the audience sees: the composed stage picture, the computer's sound and the
// microphone, each in a track of its own, into a movie of a take (Take.h) that survives a crash and
// a reboot; when stopped, the finishing pass makes the movie to keep, with one sound track and the
// chapters.
// Main thread, except markChapter (any thread). The movie is written on the recorder's queue and
// the writer's own thread; nothing here waits on the main thread.
class StageRecorder {
public:
    using Sound = SoundChoice;
    // A mark: seconds from the first recorded frame (0 before it), and a trimmed title.
    struct Chapter {
        double at = 0;
        QString title;
        bool operator==(const Chapter&) const = default;
    };
    // A chapter of the finished movie, in ticks of 1/600 s.
    struct ChapterRange {
        qint64 start = 0;
        qint64 duration = 0;
        QString title;
        bool operator==(const ChapterRange&) const = default;
    };
    // What a stop leaves: the movie to offer for saving, what to tell when it is not what was
    // hoped for, and the take it belongs to, to be held until the presenter has decided and then
    // discarded.
    struct Stopped {
        std::optional<QString> movie;
        std::optional<QString> message;
        std::shared_ptr<Take> take;
    };
    // Where takes live: the folder that keeps them (none: only the temporary one), and the root of
    // temporary files, where a private folder of takes is made when the other can't be.
    struct TakeFolders {
        QString kept;
        QString temporaryRoot;
    };

    // `temporaryRoot`: the root of temporary files; by default the platform's.
    explicit StageRecorder(const Platform& platform, QString temporaryRoot = {});
    ~StageRecorder();
    StageRecorder(const StageRecorder&) = delete;
    StageRecorder& operator=(const StageRecorder&) = delete;

    // Told on the main thread that the running recording broke.
    std::function<void(const QString&)> onFailure;

    // Starts recording a stage of `stageSize` points at `scale` pixels per point. Throws
    // RecorderError. The caller runs one recording at a time. Returns what to tell when the
    // recording runs without the sound asked for because the sound server can't be reached.
    QCoro::Task<std::optional<QString>> start(QSizeF stageSize, double scale, bool recordVoice,
                                              QString microphoneID, bool recordSound, Sound sound,
                                              int frameRate);
    // Ends the recording and finishes the movie. Never throws.
    QCoro::Task<Stopped> stop();
    // A chapter at this moment; titles are trimmed and blank ones ignored.
    void markChapter(const QString& title);
    // Switches the recorded computer sound without a gap in its track.
    QCoro::Task<> changeSound(Sound sound);
    // A composed stage picture shown from `at` (Clock seconds). Returns at once. The take's frames lie
    // on a grid of 1/frame rate from its first frame, each picture in the slot it falls in; a second
    // one in a slot, or one while the writer is busy, is dropped.
    void appendFrame(const QImage& frame, double at);
    // When the running take's next frame is due (Clock seconds): the start of the first slot after
    // the last one taken and after now.
    double nextFrameAt() const;
    // The microphones that can be recorded.
    QCoro::Task<QList<AudioDevice>> availableMicrophones();

    // The recorded size: the stage in pixels, at most 1920 wide, even sides.
    static QSize pictureSize(QSizeF points, double scale);
    // The picture's average bit rate: 4 bits per pixel each second.
    static qint64 bitRate(QSize size) { return qint64(size.width()) * size.height() * 4; }
    // The chapters of a movie of `duration` seconds from the marks, in time order.
    static std::vector<ChapterRange> chapterSamples(const std::vector<Chapter>& marks, double duration);
    // A chapter title as stored in the movie: UTF-8 of at most 65 535 bytes, else none.
    static std::optional<QByteArray> chapterText(const QString& title);
    // The finishing pass over a live movie: one sound track and the chapters, in a new movie
    // beside it; the live movie itself when it needs none or the pass fails. Any thread.
    static Stopped finishMovie(MovieService& movies, const QString& movie,
                               const std::vector<Chapter>& chapters);

    const TakeFolders& takeFolders() const { return folders_; }

    SerialQueue& queue() const { return *queue_; }

private:
    struct Live;
    struct Finished;
    enum class Source { voice, sound };
    // Hands a job to the recorder's queue (for offMain).
    std::function<void(std::function<void()>)> onQueue();
    std::optional<QString> open(QSize size, bool recordVoice, const QString& microphoneID, bool recordSound,
                                const Sound& sound, int frameRate);
    std::unique_ptr<AudioStream> openMicrophone(const QString& id);
    AudioInput::ChunkHandler deliverTo(Source source);
    qint64 slotAt(double at) const;
    void appendVideo(const QImage& frame, double at);
    void appendAudio(Source source, const AudioChunk& chunk);
    void reportWriterFailure();
    void cancelWriting();
    Finished finishWriting(double end);
    // Where a new take goes: the kept folder, or the temporary one when that can't be had.
    QString takesFolder() const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<AudioInput> audio_;
    std::shared_ptr<MovieService> movies_;
    TakeFolders folders_;
    std::unique_ptr<Live> live_; // the queue's
    // The main thread's side of the picture intake.
    std::atomic<bool> accepting_ = false;
    std::atomic<int> framesWaiting_ = 0;
    int frameRate_ = 30;
    std::optional<double> origin_; // the first frame's time: slot 0
    std::optional<qint64> lastSlot_;
    Lifetime lifetime_;
    std::unique_ptr<SerialQueue> queue_; // last: its jobs still run while the rest is alive
};

} // namespace vx
