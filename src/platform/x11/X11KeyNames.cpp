#include "platform/x11/X11KeyNames.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Thread.h"
#include "platform/x11/XkbKeyNames.h"
#include "base/TraceLog.h"

#include <condition_variable>
#include <mutex>
#include <xcb/xcb.h>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

namespace vx {

namespace {

constexpr auto kFirstKeymapWait = std::chrono::seconds(2);

// A keymap and the layout in use. Each keymap has a context of its own and is never changed, so
// the main thread may read it while the watcher makes the next one.
struct Layout {
    std::shared_ptr<xkb_keymap> keymap;
    std::uint32_t group = 0;
};

struct KeymapShared {
    std::mutex mutex;
    std::condition_variable firstDone;
    bool done = false; // the watcher has made its first keymap, or found it cannot
    std::shared_ptr<const Layout> layout;

    void publish(std::shared_ptr<const Layout> l) {
        {
            std::lock_guard lock(mutex);
            layout = std::move(l);
            done = true;
        }
        firstDone.notify_all();
    }
};

// On a thread of its own: follows the keyboard's keymap and the layout switched to.
class KeymapWatcher final : public QObject {
public:
    explicit KeymapWatcher(KeymapShared& shared) : shared_(shared) {}

    void start() {
        conn_ = x11::X11Connection::open();
        xcb_connection_t* c = conn_ ? conn_->xcb() : nullptr;
        if (!c || !xkb_x11_setup_xkb_extension(
                      c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                      XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase_, nullptr)) {
            if (c)
                qCWarning(lcKeys).noquote() << QStringLiteral(
                    "Velantrix: the X server has no keyboard extension; keys are named by number");
            return shared_.publish(nullptr);
        }
        const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.affectState = details.stateDetails = XCB_XKB_STATE_PART_GROUP_STATE;
        xcb_xkb_select_events_aux(c, XCB_XKB_ID_USE_CORE_KBD, events, 0, 0, XCB_XKB_MAP_PART_KEY_SYMS,
                                  XCB_XKB_MAP_PART_KEY_SYMS, &details);
        readKeymap();
        readGroup();
        conn_->watch([this](xcb_generic_event_t* e) { handle(e); });
        publish();
    }
    void stop() { conn_.reset(); }

private:
    void handle(const xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != eventBase_) return;
        const auto* e = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (e->xkbType == XCB_XKB_STATE_NOTIFY) {
            if (e->group == layout_.group) return;
            layout_.group = e->group;
        } else if (e->xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || e->xkbType == XCB_XKB_MAP_NOTIFY) {
            readKeymap();
        } else {
            return;
        }
        publish();
    }

    void readKeymap() {
        xcb_connection_t* c = conn_->xcb();
        const std::int32_t device = xkb_x11_get_core_keyboard_device_id(c);
        xkb_context* ctx = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_keymap* keymap = ctx && device >= 0
                                 ? xkb_x11_keymap_new_from_device(ctx, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                 : nullptr;
        if (ctx) xkb_context_unref(ctx); // the keymap holds it
        layout_.keymap = keymap ? std::shared_ptr<xkb_keymap>(keymap, xkb_keymap_unref) : nullptr;
    }

    void readGroup() {
        xcb_connection_t* c = conn_->xcb();
        auto r = VX_REPLY(xcb_xkb_get_state, c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD));
        layout_.group = r ? r->group : 0;
    }

    void publish() { shared_.publish(std::make_shared<const Layout>(layout_)); }

    KeymapShared& shared_;
    std::unique_ptr<x11::X11Connection> conn_;
    std::uint8_t eventBase_ = 0;
    Layout layout_;
};

} // namespace

struct X11KeyNames::Impl {
    KeymapShared shared;
    x11::X11Thread<KeymapWatcher> thread{QStringLiteral("velantrix.keymap"), shared};
};

X11KeyNames::X11KeyNames() : d(std::make_unique<Impl>()) {
    // Names are asked for as soon as the first shortcut is drawn.
    std::unique_lock lock(d->shared.mutex);
    d->shared.firstDone.wait_for(lock, kFirstKeymapWait, [this] { return d->shared.done; });
}

X11KeyNames::~X11KeyNames() = default;

std::optional<QString> X11KeyNames::layoutName(int keyCode) const {
    std::shared_ptr<const Layout> layout;
    {
        std::lock_guard lock(d->shared.mutex);
        layout = d->shared.layout;
    }
    if (!layout || !layout->keymap) return std::nullopt;
    return XkbKeyNames::nameIn(layout->keymap.get(), layout->group, keyCode);
}

} // namespace vx
