#pragma once
// The capture thread's side of a stream: it owns a connection, watches DAMAGE, structure, pointer
// and cursor events, polls the pointer while the cursor is drawn, and makes frames at most at the
// configured interval. A display capture that leaves windows out makes a frame only for damage that
// meets what it shows; one of given windows watches each window's own damage, covered parts
// included. A picture equal to the last one handed on is not handed on again.
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Grabber.h"
#include "platform/x11/X11WindowScan.h"
#include "platform/ContentFilter.h"
#include "platform/ScreenCapture.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <map>
#include <optional>
#include <set>

namespace vx::x11 {

// The content filter in server terms.
struct CaptureTarget {
    ContentFilter::Kind kind = ContentFilter::Kind::Window;
    xcb_window_t window = 0;            // one window
    std::uint32_t displayID = 0;        // a display
    QRect display;                      // root pixels
    std::set<qint64> excludedPids;      // left out of a display (this program always)
    std::vector<xcb_window_t> included; // the only windows of a display
    static CaptureTarget from(const ContentFilter& filter);
};

// The stream configuration in pixels.
struct CaptureSettings {
    QSize size;
    bool scalesToFit = true;
    bool cursor = true;
    int intervalMs = 0;
    std::optional<QRect> crop; // inside the content, content pixels
    static CaptureSettings from(const StreamConfiguration& configuration, const ContentFilter& filter);
};

class X11CaptureWorker final : public QObject {
    Q_OBJECT
public:
    explicit X11CaptureWorker(StreamHandlers handlers);
    ~X11CaptureWorker() override;
    // Called on the worker's thread; they throw CaptureError.
    void start(const CaptureTarget& target, const CaptureSettings& settings);
    void configure(const CaptureSettings& settings);
    void retarget(const CaptureTarget& target, const CaptureSettings& settings);
    void stop();
    // One frame now, on the calling thread; null when there is none (say, a minimised window).
    QImage frameNow();
    // One poll of the pointer now (the poll timer calls it): reads the answer asked for at the
    // last poll and asks again while the pointer is wanted.
    void pollPointer();
    bool polling() const { return poll_->isActive(); }
    bool askingPointer() const { return pointerAsked_.has_value(); }
    // Pictures read from the server for frames so far, handed on or not.
    int picturesRead() const { return picturesRead_; }

private:
    void handle(xcb_generic_event_t* event);
    void watchTarget(bool on);
    void watchPointer(bool on);
    // A drawn cursor can show on the content: the stream runs, draws the cursor and shows the
    // window (XFixes reads the cursor).
    bool pointerWanted() const;
    // Polls the pointer while it is wanted, and stops polling otherwise.
    void followPointer();
    // Drops the reply of a pointer question still on its way.
    void forgetPointerQuestion();
    int pollGap() const; // ms
    void validate(const CaptureTarget& target);
    void changed();
    // Damage of the root while windows are left out: it may lie only in their place.
    void damaged();
    void schedule();
    void makeFrame();
    // Hands the frame on unless it equals the last one handed on (a frame owed goes on regardless).
    void handOn(const QImage& frame);
    // Re-arms every damage object, so changes from here on are reported again.
    void rearm();
    // Whether the root's damage since it was last re-armed meets the part of the display shown
    // (re-arming it).
    bool damageShows();
    // The left-out windows' place in `area` (root pixels), from the scene.
    QRegion leftOutPart(const QRect& area);
    // The windows painted into `hidden`, bottom to top, each watched for damage.
    std::vector<X11Grabber::Layer> paintedInto(const QRegion& hidden);
    // A display picture with the left-out windows' place painted from what lies beneath, as the
    // scene stood when the pixels were read. False when the read failed.
    bool grabDisplayWithout(const QRect& area, QImage& out);
    void watchBeneath(const std::vector<X11Grabber::Layer>& layers);
    // Gives each of `windows` a damage object of its own in `watched`, and ends the others'.
    void watchEach(std::map<xcb_window_t, std::uint32_t>& watched, const std::vector<xcb_window_t>& windows);
    // The part of the content to read: window pixels for a window, root pixels for a display.
    QRect sourceArea() const;
    bool grabContent(const QRect& area, QImage& out);
    // A grab of content that should have pixels failed: try again soon, give up after a few.
    void grabFailed();
    void drawCursor(QImage& frame, const QRect& area, const QRectF& placed);
    void refreshScene();
    void fail(const CaptureError& error);
    QImage& freeBuffer(const QSize& size, QImage::Format format);

    StreamHandlers handlers_;
    std::unique_ptr<X11Connection> conn_;
    std::unique_ptr<X11Grabber> grabber_;
    CaptureTarget target_;
    CaptureSettings settings_;
    bool running_ = false;
    // the window of a window capture
    bool viewable_ = false;
    QSize windowSize_;
    QMargins shadow_; // client-side shadows, left out of the picture
    std::uint8_t windowDepth_ = 24;
    xcb_visualid_t windowVisual_ = 0;
    // what a display capture knows about the windows on it
    std::vector<RawWindow> scene_; // front to back
    bool sceneDirty_ = true;
    bool subwindowsRedirected_ = false;
    std::uint32_t damage_ = 0;
    std::uint32_t damageRegion_ = 0;                      // the root's damage is read into it
    std::map<xcb_window_t, std::uint32_t> damageBeneath_; // windows painted into the left-out place
    std::map<xcb_window_t, std::uint32_t> damageIncluded_; // the only windows of a display
    // pacing
    QTimer* timer_;
    QElapsedTimer clock_;
    qint64 lastFrame_ = -1000000;
    bool pending_ = false;
    bool damaged_ = false; // root damage not yet judged
    // After a start, a retarget or a new configuration: a frame handed on even when unchanged, and
    // made even when nothing changed, since the start's caller waits for a frame of the new content.
    bool frameOwed_ = false;
    int content_ = 0; // the frames' content number: one more for each retarget
    QImage lastSent_;
    int picturesRead_ = 0;
    bool grabFailed_ = false; // set by the last grabContent()
    bool lookAgain_ = false;  // the left-out windows moved during every read: no picture this time
    int failedGrabs_ = 0;     // in a row
    QImage raw_;
    std::vector<QImage> pool_;
    // the pointer, for moves no device made
    QTimer* poll_;
    std::optional<xcb_query_pointer_cookie_t> pointerAsked_; // read at the next poll
    std::optional<QPoint> cursorSeen_;                       // root pixels, as last drawn or asked for
    qint64 lastMoved_ = -1000000;                            // on clock_
};

} // namespace vx::x11
