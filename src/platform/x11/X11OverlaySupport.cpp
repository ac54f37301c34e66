#include "platform/x11/X11OverlaySupport.h"

#include "platform/x11/X11Connection.h"
#include "platform/OverlaySupport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace vx {

using namespace x11;

namespace {

struct State {
    std::unique_ptr<X11Connection> conn;
    xcb_atom_t managerSelection = XCB_NONE;
    // The answer is asked on every placement; a manager starting or stopping shows within a second.
    QElapsedTimer checked;
    bool translucent = false;
    // The frame found for the window last ordered above, checked against the root's children.
    xcb_window_t other = XCB_NONE, sibling = XCB_NONE;
};

// The child of the root that holds a window: its frame when a window manager reparented it.
xcb_window_t topLevelOf(X11Connection& c, xcb_window_t window) {
    for (int depth = 0; depth < 16 && window; ++depth) {
        auto tree = VX_REPLY(xcb_query_tree, c.xcb(), xcb_query_tree(c.xcb(), window));
        if (!tree) return XCB_NONE;
        if (tree->parent == c.root() || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
    return XCB_NONE;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto reply = VX_REPLY(xcb_intern_atom, c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name));
    return reply ? reply->atom : XCB_NONE;
}

// On Qt's own connection, so the properties are in place before Qt maps the window, and Qt, which
// keeps the states it finds, writes its own beside them.
void keepOnEveryWorkspace(WId ours) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !ours) return;
    xcb_connection_t* c = x11->connection();
    const auto window = xcb_window_t(ours);
    const xcb_atom_t desktop = atom(c, "_NET_WM_DESKTOP"), state = atom(c, "_NET_WM_STATE");
    const xcb_atom_t sticky = atom(c, "_NET_WM_STATE_STICKY"), above = atom(c, "_NET_WM_STATE_ABOVE");
    if (!desktop || !state || !sticky || !above) return;
    constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;
    auto attributes = VX_REPLY(xcb_get_window_attributes, c, xcb_get_window_attributes(c, window));
    if (!attributes) return;
    if (attributes->map_state == XCB_MAP_STATE_UNMAPPED) {
        // Read by the window manager when it takes the window.
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, desktop, XCB_ATOM_CARDINAL, 32, 1, &kAllDesktops);
        std::vector<xcb_atom_t> states;
        if (auto now = VX_REPLY(xcb_get_property, c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64))) {
            const auto* begin = static_cast<const xcb_atom_t*>(xcb_get_property_value(now.get()));
            states.assign(begin, begin + xcb_get_property_value_length(now.get()) / int(sizeof(xcb_atom_t)));
        }
        for (const xcb_atom_t wanted : {sticky, above})
            if (std::find(states.begin(), states.end(), wanted) == states.end()) states.push_back(wanted);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, std::uint32_t(states.size()),
                            states.data());
    } else {
        // A window the manager has already taken is asked for through the root window.
        auto tree = VX_REPLY(xcb_query_tree, c, xcb_query_tree(c, window));
        if (!tree) return;
        const xcb_window_t root = tree->root;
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

std::shared_ptr<OverlaySupport> makeX11OverlaySupport() {
    auto support = std::make_shared<OverlaySupport>();
    support->raises = true;
    support->onEveryWorkspace = keepOnEveryWorkspace;
    auto state = std::make_shared<State>();
    state->conn = X11Connection::open();
    if (!state->conn) return support;
    xcb_connection_t* x = state->conn->xcb();
    int screen = 0;
    if (const char* display = std::getenv("DISPLAY")) {
        // The manager's selection is named after the screen number, ":0.1" being screen 1.
        const QByteArray d(display);
        const int dot = d.lastIndexOf('.');
        if (dot > d.lastIndexOf(':')) screen = d.mid(dot + 1).toInt();
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    if (auto atom = VX_REPLY(xcb_intern_atom, x, xcb_intern_atom(x, 0, name.size(), name.constData())))
        state->managerSelection = atom->atom;

    support->translucent = [state] {
        if (!state->managerSelection || state->conn->broken()) return false;
        if (state->checked.isValid() && state->checked.elapsed() < 1000) return state->translucent;
        state->checked.start();
        xcb_connection_t* c = state->conn->xcb();
        auto owner =
            VX_REPLY(xcb_get_selection_owner, c, xcb_get_selection_owner(c, state->managerSelection));
        state->translucent = owner && owner->owner != XCB_NONE;
        return state->translucent;
    };
    support->orderAbove = [state](WId ours, std::uint32_t other) {
        X11Connection& conn = *state->conn;
        if (conn.broken() || !ours) return false;
        // Asked on every placement: one look at the stacking, and a restack only when something
        // came between.
        auto tree = VX_REPLY(xcb_query_tree, conn.xcb(), xcb_query_tree(conn.xcb(), conn.root()));
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        auto at = [&](xcb_window_t w) { return int(std::find(children, children + count, w) - children); };
        if (state->other != other || at(state->sibling) == count) {
            state->other = other;
            state->sibling = topLevelOf(conn, other);
        }
        const xcb_window_t sibling = state->sibling;
        if (!sibling) return false;
        const int below = at(sibling);
        if (below < count - 1 && children[below + 1] == xcb_window_t(ours)) return true;
        // Our overlays are unmanaged children of the root, so the server stacks them as asked.
        const std::uint32_t values[2] = {sibling, XCB_STACK_MODE_ABOVE};
        xcb_void_cookie_t cookie = xcb_configure_window_checked(
            conn.xcb(), xcb_window_t(ours), XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        xcb_generic_error_t* error = xcb_request_check(conn.xcb(), cookie);
        const bool ok = !error;
        std::free(error);
        return ok;
    };
    return support;
}

} // namespace vx
