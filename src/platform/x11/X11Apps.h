#pragma once
#include "platform/x11/X11WindowScan.h"
#include "platform/ShareableContent.h"
#include "platform/WindowList.h"

#include <QIcon>
#include <map>

namespace vx::x11 {

// Turns what windows say about themselves into applications and window-list entries (main thread):
// identity from the desktop entries, icons cached per process.
class X11Apps {
public:
    RunningApplication application(const RawWindow& window);
    RunningApplication own() const;
    // One window of each process whose icon is not known yet.
    std::vector<RawWindow> missingIcons(const std::vector<RawWindow>& windows) const;
    // The window's `_NET_WM_ICON` (null when it has none: the icon theme's then).
    void setIcon(const RawWindow& window, const QImage& image);

    WindowInfo entry(const RawWindow& window);
    CaptureWindow captureWindow(const RawWindow& window);
    std::vector<RunningApplication> applications(const std::vector<RawWindow>& windows);

private:
    std::map<qint64, QIcon> icons_;
};

} // namespace vx::x11
