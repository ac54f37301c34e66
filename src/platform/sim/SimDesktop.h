#pragma once
#include "platform/ScreenCapture.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <QColor>
#include <QStringList>
#include <coroutine>
#include <map>
#include <memory>
#include <optional>

namespace vx {

class SimDesktop;

// The capture operations a test can make fail or hold.
enum class SimCaptureOperation { Content, Start, Configuration, Filter };

// A stream of the scripted desktop.
class SimStream final : public CaptureStream, public std::enable_shared_from_this<SimStream> {
public:
    SimStream(SimDesktop* desktop, ContentFilter filter, StreamConfiguration configuration,
              StreamHandlers handlers);
    QCoro::Task<> startCapture() override;
    QCoro::Task<> updateConfiguration(StreamConfiguration configuration) override;
    QCoro::Task<> updateContentFilter(ContentFilter filter) override;
    QCoro::Task<> stopCapture() override;

    bool running() const { return running_; }
    const ContentFilter& filter() const { return filter_; }
    const StreamConfiguration& configuration() const { return configuration_; }

private:
    friend class SimDesktop;
    // The common part of the operations: wait while the desktop holds them, log, fail on request.
    QCoro::Task<> operation(SimCaptureOperation which, QString log, bool needsRunning);
    void deliver(double timestamp);
    void fail(const CaptureError& error);
    SimDesktop* desktop_;
    ContentFilter filter_;
    StreamConfiguration configuration_;
    StreamHandlers handlers_;
    bool running_ = false;
    int content_ = 0; // the frames' content number
};

// A scripted desktop: displays, applications and windows that tests arrange, with the capture
// service, window list and workspace over them. Frames are generated: a window is a plain rectangle
// of its colour; a display paints its windows back to front over a dark background.
class SimDesktop final : public Workspace, public ScreenCapture, public WindowList {
    Q_OBJECT
public:
    struct Window {
        CaptureWindow info; // number, title, owner, frame (points), layer, on screen
        QColor color;
        double alpha = 1.0;
        bool capturable = true;      // false: the window keeps itself out of capture
        bool desktopElement = false; // desktop icons and the like
    };
    using Operation = SimCaptureOperation;

    SimDesktop(); // one 1920x1080 display, id 1, scale 1; no windows
    ~SimDesktop() override;

    // --- scripting -------------------------------------------------------------------------
    void setDisplays(std::vector<CaptureDisplay> displays);
    void removeDisplay(std::uint32_t displayID); // display streams stop with DisplayRemoved
    // pid 0 picks a fresh one; this program's own entry has ownPid().
    RunningApplication addApplication(const QString& appId, const QString& name, qint64 pid = 0);
    RunningApplication ownApplication() const;
    // Adds a window in front of all others and returns its number.
    std::uint32_t addWindow(const RunningApplication& owner, const QString& title, const QRectF& frame,
                            QColor color = Qt::gray);
    Window* find(std::uint32_t number);
    void removeWindow(std::uint32_t number); // window streams stop with WindowClosed
    void setTitle(std::uint32_t number, const QString& title);
    void setFrame(std::uint32_t number, const QRectF& frame);
    void setOnScreen(std::uint32_t number, bool onScreen);
    // While unreadable, the window list is empty and look-ups say so (a transient failure).
    void setWindowListReadable(bool readable) { listReadable_ = readable; }
    // Brings the window to the front and makes it the active one.
    void activate(std::uint32_t number);
    void launch(const RunningApplication& application);
    // The next call of that operation fails with the error.
    void failNext(Operation operation, CaptureError error);
    // While held, capture operations wait until releaseOperations(), which ends the hold; with
    // `holdNext` the operations those lead to are held in turn.
    void holdOperations(bool hold) { hold_ = hold; }
    void releaseOperations(bool holdNext = false);
    std::size_t heldOperations() const { return held_.size(); }
    // Every running stream delivers one frame on the calling thread; returns how many did.
    int deliverFrames();
    // Renders what a stream with this filter and configuration would show now.
    QImage render(const ContentFilter& filter, const StreamConfiguration& configuration) const;

    qint64 ownPid() const { return ownPid_; }
    // Log of capture operations in order, e.g. "start", "configure 1280x720", "filter window 3", "stop".
    QStringList calls;
    // Orderings asked for: (our window, the window it went below; 0 for "in front").
    std::vector<std::pair<WId, std::uint32_t>> orderings;
    std::vector<std::pair<WId, WId>> orderingsAbove; // ours, directly above this one

    // --- Workspace ---------------------------------------------------------------------------
    std::optional<RunningApplication> frontmostApplication() override;
    std::vector<RunningApplication> runningApplications() override;
    // --- ScreenCapture -----------------------------------------------------------------------
    QCoro::Task<ShareableContent> shareableContent(ContentQuery query) override;
    std::shared_ptr<CaptureStream> makeStream(ContentFilter filter, StreamConfiguration configuration,
                                              StreamHandlers handlers) override;
    // --- WindowList --------------------------------------------------------------------------
    std::vector<WindowInfo> onScreenWindows() override;
    WindowLookup lookUp(std::uint32_t number) override;
    std::vector<WindowInfo> windowsAbove(std::uint32_t number) override;
    bool orderBelow(WId ours, std::uint32_t other) override;
    bool orderFront(WId ours) override;
    bool orderAbove(WId ours, WId sibling) override;
    std::optional<QRectF> displayFrame(std::uint32_t displayID) override;

private:
    friend class SimStream;
    struct Gate {
        SimDesktop* desktop;
        bool await_ready() const noexcept { return !desktop->hold_; }
        void await_suspend(std::coroutine_handle<> h) { desktop->held_.push_back(h); }
        void await_resume() const noexcept {}
    };
    Gate gate() { return Gate{this}; }
    void throwIfFailing(Operation operation);
    void stopStreams(const std::function<bool(const ContentFilter&)>& affected, const CaptureError& error);
    WindowInfo entry(const Window& w) const;
    const RunningApplication* application(qint64 pid) const;

    std::vector<CaptureDisplay> displays_;
    std::vector<RunningApplication> applications_;
    std::vector<Window> windows_; // front to back
    std::optional<std::uint32_t> active_;
    qint64 ownPid_;
    qint64 nextPid_ = 40000;
    std::uint32_t nextWindow_ = 0x400001;
    std::map<Operation, CaptureError> failures_;
    bool hold_ = false;
    bool listReadable_ = true;
    std::vector<std::coroutine_handle<>> held_;
    std::vector<std::weak_ptr<SimStream>> streams_;
    double timestamp_ = 0;
};

} // namespace vx
