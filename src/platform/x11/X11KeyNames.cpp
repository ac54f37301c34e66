#include "platform/x11/X11KeyNames.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/XkbKeyNames.h"
#include "base/TraceLog.h"

#include <xcb/xcb.h>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace vx {

struct X11KeyNames::Impl {
    std::unique_ptr<x11::X11Connection> x = x11::X11Connection::open();
    xcb_connection_t* conn = x ? x->xcb() : nullptr;
    xkb_context* ctx = nullptr;
    std::int32_t device = -1;
    std::uint8_t xkbEventBase = 0;
    xkb_keymap* keymap = nullptr;

    ~Impl() {
        if (keymap) xkb_keymap_unref(keymap);
        if (ctx) xkb_context_unref(ctx);
    }

    // Keymap changes are read when a name is asked for: names are wanted rarely, so no watcher.
    void followChanges() {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn)) {
            if ((ev->response_type & 0x7f) == xkbEventBase && keymap) {
                xkb_keymap_unref(keymap);
                keymap = nullptr;
            }
            free(ev);
        }
        if (!keymap) keymap = xkb_x11_keymap_new_from_device(ctx, conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    }

    std::uint32_t currentLayout() {
        auto r = VX_REPLY(xcb_xkb_get_state, conn, xcb_xkb_get_state(conn, device));
        return r ? r->group : 0;
    }
};

X11KeyNames::X11KeyNames() : d(std::make_unique<Impl>()) {
    xcb_connection_t* c = d->conn;
    if (!c) return;
    std::uint8_t base = 0;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &base,
                                     nullptr)) {
        qCWarning(lcKeys).noquote() << QStringLiteral(
            "Velantrix: the X server has no keyboard extension; keys are named by number");
        return;
    }
    d->xkbEventBase = base;
    d->ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    d->device = xkb_x11_get_core_keyboard_device_id(c);
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    xcb_xkb_select_events(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, XCB_XKB_MAP_PART_KEY_SYMS,
                          XCB_XKB_MAP_PART_KEY_SYMS, nullptr);
    xcb_flush(c);
}

X11KeyNames::~X11KeyNames() = default;

std::optional<QString> X11KeyNames::layoutName(int keyCode) const {
    if (!d->ctx || d->device < 0) return std::nullopt;
    d->followChanges();
    if (!d->keymap) return std::nullopt;
    return XkbKeyNames::nameIn(d->keymap, d->currentLayout(), keyCode);
}

} // namespace vx
