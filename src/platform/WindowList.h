#pragma once
#include <QRectF>
#include <QString>
#include <QWindow>
#include <cstdint>
#include <optional>
#include <vector>

namespace vx {

// One entry of the system's window list. Bounds are in points (Qt logical pixels), origin at the
// top left of the first display.
struct WindowInfo {
    std::uint32_t number = 0;
    qint64 ownerPid = 0;
    QString ownerName;
    QString ownerAppId;
    std::optional<QString> name;
    int layer = 0; // 0 for ordinary windows; above for floating panels, docks and menus
    std::optional<QRectF> bounds;
    double alpha = 1.0;
    bool onScreen = true;
};

// Window levels of the list, after the other system's numbering.
namespace WindowLayer {
inline constexpr int Normal = 0;
inline constexpr int Floating = 3;
inline constexpr int Dock = 20;
inline constexpr int Notification = 23;
inline constexpr int PopupMenu = 101;
} // namespace WindowLayer

// What a look-up of one window found. Only `gone` is definite: the window is no longer listed or
// the server says it does not exist. `unreadable` is transient (the list could not be read, or a
// change to it is still being read): ask again later.
struct WindowLookup {
    enum class Status { listed, gone, unreadable };
    Status status = Status::unreadable;
    std::optional<WindowInfo> entry; // set when listed
};

// The system's window list: synchronous reads on the main thread, answered from memory.
class WindowList {
public:
    virtual ~WindowList() = default;
    // On-screen windows without desktop elements, front to back. Empty when unreadable.
    virtual std::vector<WindowInfo> onScreenWindows() = 0;
    // One window's entry, on screen or not, or why there is none.
    virtual WindowLookup lookUp(std::uint32_t number) = 0;
    // One window's entry; none when it is gone or the list is unreadable.
    std::optional<WindowInfo> window(std::uint32_t number) { return lookUp(number).entry; }
    // A display's frame in points as the system has it now; none when it is not connected.
    virtual std::optional<QRectF> displayFrame(std::uint32_t displayID) = 0;
    // On-screen windows above the given one, front to back.
    virtual std::vector<WindowInfo> windowsAbove(std::uint32_t number) = 0;
    // Puts our window directly below another window, without activating anything.
    virtual bool orderBelow(WId ours, std::uint32_t other) = 0;
    // Puts our window in front of all others without activating it.
    virtual bool orderFront(WId ours) = 0;
    // Puts our window directly above another of ours without activating anything. A window
    // manager that ignores the sibling (openbox) raises it to the front instead.
    virtual bool orderAbove(WId ours, WId sibling) = 0;

    // The front window of a process: the first on-screen window of layer 0 with readable bounds
    // strictly larger than the minimum.
    std::optional<std::uint32_t> frontWindow(qint64 pid, double minWidth, double minHeight);
    static bool isCandidate(const WindowInfo& entry, qint64 pid, double minWidth, double minHeight);
};

} // namespace vx
