#include "platform/x11/X11OverlaySupport.h"

#include "platform/x11/X11WindowCache.h"

#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>

namespace vx {

using namespace x11;

namespace {

// The last restack asked for, and the list it was asked against: until a newer list shows where
// the window went, asking again would only repeat it.
struct Asked {
    WId ours = 0;
    xcb_window_t sibling = XCB_NONE;
    std::shared_ptr<const X11WindowCache::Snapshot> against;
};

// Whether Qt has shown the window: it maps it then, on the same connection as our requests. The
// server's map state would lag behind with a window manager, which maps the window when it takes it.
bool shownByQt(WId ours) {
    for (const QWindow* w : QGuiApplication::allWindows())
        if (w->handle() && w->winId() == ours) return w->isVisible();
    return false;
}

// On Qt's own connection, so the properties are in place before Qt maps the window; Qt adds its own
// states to the ones it finds when it shows the window, so ours replace whatever an earlier showing
// left. Nothing is read: showing the window waits on nothing. The atoms are the server's, interned
// on the window cache's thread with the others.
void keepOnEveryWorkspace(const X11Connection& atoms, WId ours) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !ours) return;
    xcb_connection_t* c = x11->connection();
    const auto window = xcb_window_t(ours);
    const xcb_atom_t desktop = atoms.atom(Atom::NetWmDesktop), state = atoms.atom(Atom::NetWmState);
    const xcb_atom_t sticky = atoms.atom(Atom::NetWmStateSticky), above = atoms.atom(Atom::NetWmStateAbove);
    if (!desktop || !state || !sticky || !above) return;
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    if (!shownByQt(ours)) {
        // Read by the window manager when it takes the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &kAllDesktops);
        const xcb_atom_t states[] = {sticky, above};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, 2, states);
    } else {
        // A window the manager has already taken is asked for through the root window.
        const xcb_window_t root = atoms.root();
        auto ask = [&](xcb_atom_t type, std::array<std::uint32_t, 5> data) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = type;
            std::copy(data.begin(), data.end(), event.data.data32);
            xcb_send_event(c, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&event));
        };
        constexpr std::uint32_t kAdd = 1, kFromApplication = 1;
        ask(desktop, {kAllDesktops, kFromApplication, 0, 0, 0});
        ask(state, {kAdd, sticky, above, kFromApplication, 0});
    }
    xcb_flush(c);
}

} // namespace

std::shared_ptr<OverlaySupport> makeX11OverlaySupport(std::shared_ptr<X11WindowCache> cache) {
    auto support = std::make_shared<OverlaySupport>();
    support->raises = true;
    // Made before the cache's first reading: each answer looks at the connection when asked, and
    // without one it is what an empty support would give.
    support->onEveryWorkspace = [cache](WId ours) {
        if (const X11Connection* conn = cache->requests()) keepOnEveryWorkspace(*conn, ours);
    };
    support->translucent = [cache] { return !cache->requests() || cache->snapshot()->compositing; };
    support->orderAbove = [cache, asked = std::make_shared<Asked>()](WId ours, std::uint32_t other) {
        X11Connection* conn = cache->requests();
        if (!conn || conn->broken() || !ours) return false;
        // Asked on every placement: one look at the stacking in memory, and a restack only when
        // something came between.
        const auto snapshot = cache->snapshot();
        const RawWindow* window = snapshot->find(other);
        if (!window || !window->topLevel) return false;
        const xcb_window_t sibling = window->topLevel;
        const std::vector<xcb_window_t>& stacking = snapshot->stacking;
        const auto at = std::find(stacking.begin(), stacking.end(), sibling);
        if (at != stacking.end() && at + 1 != stacking.end() && at[1] == xcb_window_t(ours)) return true;
        if (asked->ours == ours && asked->sibling == sibling && asked->against == snapshot) return true;
        // Our overlays are unmanaged children of the root, so the server stacks them as asked. A
        // sibling gone meanwhile makes an error the cache's thread drops; the next list says so.
        const std::uint32_t values[2] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(conn->xcb(), xcb_window_t(ours),
                             XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_flush(conn->xcb());
        *asked = Asked{ours, sibling, snapshot};
        return true;
    };
    return support;
}

} // namespace vx
