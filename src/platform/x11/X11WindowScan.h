#pragma once
// Reading the window list from the server: every request of a round is sent before its replies are
// read, property reads are capped, and a window that disappears halfway is simply left out.
#include "platform/x11/X11Connection.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

namespace vx::x11 {

struct RawWindow {
    xcb_window_t window = 0;   // the client window: the number we hand out
    xcb_window_t topLevel = 0; // its ancestor that is a child of the root (the frame, or itself)
    bool managed = false;      // listed by the window manager
    bool onScreen = false;     // it and its frame are viewable
    QRect rect;                // client area in root pixels, client-side shadows removed
    QRect topRect;             // the top-level window with its border, root pixels
    QRect area;                // the whole client window, root pixels
    int depth = 24;
    xcb_visualid_t visual = 0;
    int topDepth = 24;
    xcb_visualid_t topVisual = 0;
    std::optional<QString> title;
    QString wmInstance, wmClass, gtkApplicationId;
    qint64 pid = 0; // from the server's client records when it has them, else _NET_WM_PID
    int layer = 0;
    bool desktopElement = false;
    double alpha = 1.0;
};

struct RawDisplay {
    std::uint32_t id = 0;
    QRect pixels;
};

struct ScanOptions {
    bool offScreen = false;         // also windows that are not viewable (minimised, other desktops)
    bool unmanaged = true;          // also mapped override-redirect windows (menus, tooltips, panels)
    std::vector<xcb_window_t> only; // just these windows (those that exist), when not empty
};

struct Scan {
    std::vector<RawWindow> windows; // front to back
    xcb_window_t active = XCB_NONE;
    bool complete = false;              // the root's children could be read
    bool managerLists = false;          // a window manager keeps a client list
    std::vector<xcb_window_t> stacking; // the root's children, bottom to top
};

Scan scanWindows(X11Connection& c, const ScanOptions& options);
std::vector<RawDisplay> scanDisplays(X11Connection& c);
// The title of one window (`_NET_WM_NAME`, `_NET_WM_VISIBLE_NAME`, then `WM_NAME`).
std::optional<QString> readTitle(X11Connection& c, xcb_window_t window);
// The pid the server records for the client that made the window; 0 when unknown.
qint64 serverPid(X11Connection& c, xcb_window_t window);
// `_NET_WM_ICON` of each window (capped); null images where there is none.
std::vector<QImage> readIcons(X11Connection& c, const std::vector<xcb_window_t>& windows);
// The root children bottom to top.
std::vector<xcb_window_t> rootChildren(X11Connection& c);

} // namespace vx::x11
