#include "platform/x11/X11OverlaySupport.h"

#include "platform/x11/X11WindowCache.h"

#include <algorithm>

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

} // namespace

std::shared_ptr<OverlaySupport> makeX11OverlaySupport(std::shared_ptr<X11WindowCache> cache) {
    auto support = std::make_shared<OverlaySupport>();
    support->raises = true;
    if (!cache->requests()) return support;

    support->translucent = [cache] { return cache->snapshot()->compositing; };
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
