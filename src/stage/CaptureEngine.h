#pragma once
#include "base/Async.h"
#include "base/Lifetime.h"
#include "base/Mailbox.h"
#include "platform/ScreenCapture.h"
#include "stage/layers/Layer.h"

#include <QObject>
#include <QSizeF>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vx {

// The pixel size of a capture from a size in points and a scale: each side at least 2, the
// longer side at most 2560 with the aspect kept, both rounded to even numbers.
QSizeF captureSize(QSizeF points, double scale);

// Why the picture stays as it is while the stream runs on.
enum class HoldReason {
    presenter, // the presenter froze it
    guard,     // the stream may show a guarded application until its filter is applied
};

// What became of one start of the capture.
enum class StartOutcome {
    shown,      // a frame of its content has been shown
    superseded, // a newer start, a stop or the stream's end came first
};

// One start's own answer. Frames tell which content they show, so the first frame of the start's
// content answers it, whether or not earlier frames were merged with it on their way. While a
// newer start is on its way the older one counts nothing; it is superseded once the newer one
// applies its content, or at once by a stop or the stream's end, so whoever awaits it acts only
// for a picture that is still the newest. A newer start that fails leaves it counting as before.
// Main thread only.
class CaptureStart {
    struct State {
        bool applied = false;
        bool superseded = false;
        // The stream and content its frames carry, once applied.
        quint64 stream = 0;
        int content = 0;
        int framesShown = 0; // of its content, counted up to two for the switch trace
        std::coroutine_handle<> waiter;
        // The start that was newest when this one was asked: it counts again if this one fails.
        std::shared_ptr<State> fallback;
        bool answered() const { return superseded || (applied && framesShown > 0); }
    };

public:
    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<State> s) : s_(std::move(s)) {}
        bool await_ready() const noexcept { return s_->answered(); }
        void await_suspend(std::coroutine_handle<> h) noexcept { s_->waiter = h; }
        StartOutcome await_resume() const noexcept {
            return s_->superseded ? StartOutcome::superseded : StartOutcome::shown;
        }

    private:
        std::shared_ptr<State> s_;
    };

    // Resumes once a frame of this start's content has been shown, or when it is superseded. One
    // awaiter at a time.
    Awaiter shown() const { return Awaiter(state_); }
    bool superseded() const { return state_->superseded; }

private:
    friend class CaptureEngine;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Streams what is on stage (one display or one window) and shows every frame as the contents of
// `layer`. A running stream is retargeted rather than replaced. Main thread only; frames arrive
// on the stream's own thread and are handed over through a one-slot mailbox: while the main thread
// is busy, a newer frame replaces one not yet shown instead of queueing behind it.
class CaptureEngine : public QObject {
    Q_OBJECT
public:
    explicit CaptureEngine(std::shared_ptr<ScreenCapture> service);
    ~CaptureEngine() override;

    std::function<void(const CaptureError&)> onStop;
    std::function<void()> onFirstFrame;

    // The picture: every shown frame becomes its contents.
    const Layer::Ptr& layer() const { return layer_; }
    QSizeF frameSize() const { return frameSize_; }
    const QImage& latestFrame() const { return latestFrame_; } // null: none

    // The picture stays as it is while any reason holds it; frames arriving meanwhile are dropped.
    // Once the last reason is released the running stream is configured again, which has it hand
    // on what it shows now: a still source sends nothing new by itself.
    void hold(HoldReason reason) { holds_.insert(reason); }
    void release(HoldReason reason);
    bool held() const { return !holds_.empty(); }

    int frameRate() const { return frameRate_; }
    // Applies to streams started from here on; reconfigure() applies it to the running one.
    void setFrameRate(int rate) { frameRate_ = rate; }

    bool cursorShown() const { return cursorShown_; }
    bool isRunning() const { return stream_ != nullptr; }
    const std::optional<QRectF>& crop() const { return crop_; }
    const std::optional<QSizeF>& wantedSize() const { return wantedSize_; }
    bool gotFrame() const { return gotFrame_; }
    // The content the running stream shows, as last applied with success; none while stopped.
    const std::optional<ContentFilter>& filter() const { return filter_; }
    // How many streams this engine has created (a retarget creates none).
    int streamsStarted() const { return int(nextStreamNumber_ - 1); }

    // Starts a stream, or retargets the running one (configuration first, then the filter).
    // Throws CaptureError. Operations that start, retarget or stop run one at a time, so two
    // starts from idle never make two streams. Returns this start's own answer (CaptureStart).
    QCoro::Task<CaptureStart> startCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop = std::nullopt);
    // Never fails.
    QCoro::Task<> stopCapture();
    // Applies the frame rate, cursor and crop at the current size; failures are ignored.
    QCoro::Task<> reconfigure();
    void showCursor(bool shown);
    void updateCrop(const QRectF& rect);
    // The latest size wins; a failure is logged.
    QCoro::Task<> resize(QSizeF size);
    StreamConfiguration makeConfiguration(QSizeF size) const;

private:
    struct Arrived {
        quint64 stream = 0;
        int content = 0;
        QImage image;
    };
    void showFrame(const Arrived& frame);
    void streamStopped(quint64 streamNumber, const CaptureError& error);
    void setLayerContents(const QImage& image);
    // Answers the newest start when the frame shows its content.
    void countFrame(quint64 stream, int content);
    // The start and everything it would fall back to are answered `superseded`.
    static void supersede(std::shared_ptr<CaptureStart::State> state);
    // A start that failed gives the newest place back to what it would have replaced.
    void giveWay(const std::shared_ptr<CaptureStart::State>& failed);
    // Applies a configuration to the running stream in a detached task, ignoring errors.
    void applyLater(StreamConfiguration configuration);

    const Layer::Ptr layer_;
    QSizeF frameSize_{1920, 1080};
    QImage latestFrame_;
    int frameRate_ = 30;
    std::set<HoldReason> holds_;
    CaptureStart newest_; // the latest start asked; its frames are counted once its content is applied
    std::shared_ptr<ScreenCapture> service_;
    std::shared_ptr<CaptureStream> stream_;
    quint64 streamNumber_ = 0; // the running stream's number; frames of other streams are dropped
    quint64 nextStreamNumber_ = 1;
    int content_ = 0; // the running stream's content number, as its frames carry it
    // Frames of an earlier content than this are dropped: set when a retarget begins, since its
    // configuration may already shape frames of the content it replaces.
    int firstShown_ = 0;
    // The latest frame so dropped: the picture if the retarget is refused.
    std::optional<Arrived> setAside_;
    // The content of the frame shown last: it may arrive before its start learns it was applied.
    std::optional<std::pair<quint64, int>> shownContent_;
    std::optional<QRectF> crop_;
    std::optional<ContentFilter> filter_;
    std::optional<QSizeF> wantedSize_;
    bool cursorShown_ = true;
    bool gotFrame_ = false;
    bool resizing_ = false;
    AsyncMutex operations_;
    Mailbox<Arrived> frames_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
