#include "platform/x11/X11OverlaySupport.h"

#include "platform/x11/X11Connection.h"
#include "platform/OverlaySupport.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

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

} // namespace

std::shared_ptr<OverlaySupport> makeX11OverlaySupport() {
    auto support = std::make_shared<OverlaySupport>();
    support->raises = true;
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
