#pragma once
#include "platform/KeyPositions.h"
#include "support/DesktopKit.h"

#include <xcb/xcb.h>

namespace vx::keystest {

using namespace vx::desktoptest;

// An xterm with the focus, for the duration of a test.
class FocusedXterm : public Xterm {
public:
    explicit FocusedXterm(const QString& title, const QStringList& command = {})
        : Xterm(title, Options{.command = command}) {}
};

// Another X client holding Ctrl+Alt and the key at a position, on a connection of its own, until
// it goes.
class OtherClientGrab {
public:
    explicit OtherClientGrab(int keyCode) : conn_(xcb_connect(nullptr, nullptr)) {
        const auto keycode = KeyPositions::xKeycode(keyCode);
        if (xcb_connection_has_error(conn_) || !keycode) return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        xcb_generic_error_t* e =
            xcb_request_check(conn_, xcb_grab_key_checked(conn_, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1,
                                                          xcb_keycode_t(*keycode), XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC));
        held_ = !e;
        std::free(e);
    }
    ~OtherClientGrab() { xcb_disconnect(conn_); }
    OtherClientGrab(const OtherClientGrab&) = delete;
    OtherClientGrab& operator=(const OtherClientGrab&) = delete;
    bool held() const { return held_; }

private:
    xcb_connection_t* conn_;
    bool held_ = false;
};

} // namespace vx::keystest
