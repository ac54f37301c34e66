#pragma once
// A connection to the X server for one thread: Xlib display and xcb connection, atoms, the
// extensions we use, capped property reads and event dispatch. Each thread that reads replies or
// events opens its own; requests without a reply may come from any thread (xcb keeps them in order).
#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <xcb/xcb.h>

struct _XDisplay;
class QSocketNotifier;

namespace vx::x11 {

// Frees an xcb reply.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeDeleter>;

// Reads the reply of a request sent earlier; an error (say, the window is gone) gives null.
template <class R, class Fn, class Cookie> Reply<R> reply(Fn fn, xcb_connection_t* c, Cookie cookie) {
    xcb_generic_error_t* error = nullptr;
    Reply<R> r(fn(c, cookie, &error));
    std::free(error);
    return r;
}
#define VX_REPLY(name, conn, cookie) ::vx::x11::reply<name##_reply_t>(name##_reply, conn, cookie)

enum class Atom {
    NetClientList,
    NetClientListStacking,
    NetActiveWindow,
    NetWmName,
    NetWmVisibleName,
    NetWmPid,
    NetFrameExtents,
    GtkFrameExtents,
    NetWmWindowType,
    NetWmWindowTypeDesktop,
    NetWmWindowTypeDock,
    NetWmWindowTypeToolbar,
    NetWmWindowTypeMenu,
    NetWmWindowTypeUtility,
    NetWmWindowTypeSplash,
    NetWmWindowTypeDialog,
    NetWmWindowTypeDropdownMenu,
    NetWmWindowTypePopupMenu,
    NetWmWindowTypeTooltip,
    NetWmWindowTypeNotification,
    NetWmWindowTypeCombo,
    NetWmWindowTypeDnd,
    NetWmWindowTypeNormal,
    NetWmState,
    NetWmStateAbove,
    NetWmStateBelow,
    NetWmStateHidden,
    GtkApplicationId,
    NetWmIcon,
    NetWmWindowOpacity,
    Utf8String,
    CompoundText,
    NetRestackWindow,
    NetSupported,
    XRootPmapId,
    NetWmDesktop,
    NetWmStateSticky,
    Count
};

struct Extensions {
    bool composite = false, shm = false, damage = false, randr = false, xfixes = false, render = false,
         res = false, xinput = false;
    std::uint8_t damageEvent = 0, randrEvent = 0, xfixesEvent = 0, xinputOpcode = 0;
};

// One property read: type, format and bytes.
struct Property {
    xcb_atom_t type = XCB_NONE;
    std::uint8_t format = 0;
    QByteArray bytes;
    bool truncated = false;
    std::uint32_t bytesAfter = 0;                 // what was left unread
    std::vector<std::uint32_t> cardinals() const; // 32-bit items
};

class X11Connection {
public:
    // Null when no X display can be opened (DISPLAY unset, server gone).
    static std::unique_ptr<X11Connection> open();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* xcb() const { return xcb_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }
    int screenNumber() const { return screenNumber_; }
    // The atoms are asked for when the connection opens and their answers read at the first use,
    // so a connection opened on one thread and used on another waits there. Any thread.
    xcb_atom_t atom(Atom a) const {
        std::call_once(atomsRead_, [this] { readAtoms(); });
        return atoms_[std::size_t(a)];
    }
    const Extensions& extensions() const { return ext_; }
    bool broken() const { return xcb_connection_has_error(xcb_) != 0; }

    // Asks for a property of at most maxBytes, from byte `from` on (a multiple of four); read it
    // with readProperty().
    xcb_get_property_cookie_t requestProperty(xcb_window_t window, xcb_atom_t property,
                                              std::uint32_t maxBytes, std::uint32_t from = 0);
    std::optional<Property> readProperty(xcb_get_property_cookie_t cookie);
    // COMPOUND_TEXT to text through Xlib.
    std::optional<QString> compoundText(const QByteArray& bytes) const;

    // Handles events on the calling thread from now on (a QSocketNotifier on the connection).
    void watch(std::function<void(xcb_generic_event_t*)> handler);
    // Handles, from the event loop, events xcb has already read from the socket while waiting for
    // replies (the socket notifier does not fire for them). Nothing when nobody watches.
    void dispatchQueued();
    // The same at once, for a caller between requests that must act on what came with a reply.
    void dispatchQueuedNow();
    // dispatchQueuedNow(), running `at` where request `sequence` stands among the events: before
    // the first one the server sent after taking it, or after the last. So what a reply tells is
    // applied in its place, after the events that happened before it and before the later ones.
    void dispatchQueuedAround(unsigned int sequence, const std::function<void()>& at);

    // Pixel layout of images of a depth: bits per pixel and scanline padding.
    std::optional<std::pair<int, int>> pixmapFormat(std::uint8_t depth) const;
    xcb_visualtype_t* visual(xcb_visualid_t id) const;

private:
    X11Connection() = default;
    void dispatch(xcb_generic_event_t* event);
    void readAtoms() const;
    _XDisplay* display_ = nullptr;
    xcb_connection_t* xcb_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    int screenNumber_ = 0;
    std::array<xcb_intern_atom_cookie_t, std::size_t(Atom::Count)> atomCookies_{};
    mutable std::array<xcb_atom_t, std::size_t(Atom::Count)> atoms_{};
    mutable std::once_flag atomsRead_;
    Extensions ext_;
    std::function<void(xcb_generic_event_t*)> handler_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool dispatchPending_ = false;
};

// Selects XInput 2 events of every master device on the root window; mask 0 stops them. The
// request goes at once; whether the server took it is in the cookie.
xcb_void_cookie_t requestRootInputEvents(X11Connection& c, std::uint32_t mask);
// The same, waiting for the answer.
bool selectRootInputEvents(X11Connection& c, std::uint32_t mask);

} // namespace vx::x11
