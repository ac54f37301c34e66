#pragma once
// The real capture service, window list and workspace of an X11 session. No X headers here.
#include "platform/OverlaySupport.h"
#include "platform/ScreenCapture.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <memory>

namespace vx {

struct X11Services {
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<WindowList> windowList;
    std::shared_ptr<Workspace> workspace;
    // Answered from the same window list in memory.
    std::shared_ptr<OverlaySupport> overlaySupport;
};

// Main thread, with a QGuiApplication. Without an X display the services still exist: the window
// list is empty, the workspace silent, the overlays only raised, and every capture operation fails
// with NoDisplay.
X11Services makeX11Services();

// Whether an X display can be opened now (DISPLAY set and its server answering).
bool x11DisplayReachable();

namespace x11 {
class X11CaptureWorker;
}

// Frames of one content filter made on the calling thread, one per call, with no pacing: for
// benchmarks and probes. Throws CaptureError like a stream's start.
class X11FrameProbe {
public:
    X11FrameProbe(const ContentFilter& filter, const StreamConfiguration& configuration);
    ~X11FrameProbe();
    X11FrameProbe(const X11FrameProbe&) = delete;
    X11FrameProbe& operator=(const X11FrameProbe&) = delete;
    // Null when there is nothing to show (a minimised window).
    QImage frame();

private:
    std::unique_ptr<x11::X11CaptureWorker> worker_;
};

} // namespace vx
