#include "platform/x11/X11WindowScan.h"

#include "platform/AppIdentity.h"
#include "platform/WindowList.h"
#include "platform/WindowText.h"

#include <map>
#include <set>
#include <span>

#include <xcb/randr.h>
#include <xcb/res.h>

namespace vx::x11 {

namespace {
constexpr std::uint32_t kListBytes = 64 * 1024;
constexpr std::uint32_t kIconBytes = 1024 * 1024;

// Requests about one window, sent in bulk and read later.
struct Pending {
    xcb_window_t window;
    xcb_query_tree_cookie_t tree;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t netName, visibleName, wmName, wmClass, pid, gtkExtents, type, state, gtkId,
        opacity;
    std::optional<xcb_res_query_client_ids_cookie_t> clientIds;
};

struct Details {
    RawWindow raw;
    xcb_window_t parent = XCB_NONE;
    bool viewable = false;
    bool inputOnly = false;
};

Pending request(X11Connection& c, xcb_window_t w) {
    xcb_connection_t* x = c.xcb();
    Pending p{};
    p.window = w;
    p.tree = xcb_query_tree(x, w);
    p.attributes = xcb_get_window_attributes(x, w);
    p.geometry = xcb_get_geometry(x, w);
    p.position = xcb_translate_coordinates(x, w, c.root(), 0, 0);
    p.netName = c.requestProperty(w, c.atom(Atom::NetWmName), kMaxTitleBytes);
    p.visibleName = c.requestProperty(w, c.atom(Atom::NetWmVisibleName), kMaxTitleBytes);
    p.wmName = c.requestProperty(w, XCB_ATOM_WM_NAME, kMaxTitleBytes);
    p.wmClass = c.requestProperty(w, XCB_ATOM_WM_CLASS, 1024);
    p.pid = c.requestProperty(w, c.atom(Atom::NetWmPid), 4);
    p.gtkExtents = c.requestProperty(w, c.atom(Atom::GtkFrameExtents), 16);
    p.type = c.requestProperty(w, c.atom(Atom::NetWmWindowType), 64);
    p.state = c.requestProperty(w, c.atom(Atom::NetWmState), 128);
    p.gtkId = c.requestProperty(w, c.atom(Atom::GtkApplicationId), 1024);
    p.opacity = c.requestProperty(w, c.atom(Atom::NetWmWindowOpacity), 4);
    if (c.extensions().res) {
        xcb_res_client_id_spec_t spec{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        p.clientIds = xcb_res_query_client_ids(x, 1, &spec);
    }
    return p;
}

TextType textType(const X11Connection& c, xcb_atom_t type, bool ewmh) {
    if (type == c.atom(Atom::CompoundText)) return TextType::CompoundText;
    if (ewmh) return TextType::Other; // meant to be UTF-8 whatever type a client wrote
    if (type == c.atom(Atom::Utf8String)) return TextType::Utf8;
    if (type == XCB_ATOM_STRING) return TextType::Latin1;
    return TextType::Other;
}

// The last bytes of a title longer than what was read, so that it keeps its end.
QByteArray tailOf(X11Connection& c, xcb_window_t window, xcb_atom_t atom, const Property& head) {
    if (!head.truncated) return {};
    const std::uint32_t total = std::uint32_t(head.bytes.size()) + head.bytesAfter;
    const std::uint32_t from = (total - std::min<std::uint32_t>(total, kMaxTitleBytes)) & ~3u;
    const auto tail = c.readProperty(c.requestProperty(window, atom, kMaxTitleBytes + 4, from));
    if (!tail || tail->type != head.type || tail->format != head.format) return {}; // changed meanwhile
    return tail->bytes;
}

std::optional<QString> titleOf(X11Connection& c, xcb_window_t window, std::optional<Property> net,
                               std::optional<Property> visible, std::optional<Property> wm) {
    std::optional<QString> title;
    const std::pair<std::optional<Property>*, xcb_atom_t> sources[] = {
        {&net, c.atom(Atom::NetWmName)}, {&visible, c.atom(Atom::NetWmVisibleName)}, {&wm, XCB_ATOM_WM_NAME}};
    for (auto [p, atom] : sources) {
        if (!*p || (*p)->format != 8) continue;
        const bool ewmh = atom != XCB_ATOM_WM_NAME;
        QString text = decodeWindowText((*p)->bytes, textType(c, (*p)->type, ewmh),
                                        [&](const QByteArray& b) { return c.compoundText(b); },
                                        tailOf(c, window, atom, **p));
        if (!text.isEmpty()) return text;
        if (!title) title = text; // present but empty
    }
    return title;
}

qint64 pidFromClientIds(X11Connection& c, const std::optional<xcb_res_query_client_ids_cookie_t>& cookie) {
    if (!cookie) return 0;
    auto r = VX_REPLY(xcb_res_query_client_ids, c.xcb(), *cookie);
    if (!r) return 0;
    for (auto it = xcb_res_query_client_ids_ids_iterator(r.get()); it.rem;
         xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
            xcb_res_client_id_value_value_length(it.data) >= 1)
            return *xcb_res_client_id_value_value(it.data);
    }
    return 0;
}

int layerFor(X11Connection& c, const std::vector<std::uint32_t>& types,
             const std::vector<std::uint32_t>& states, bool overrideRedirect, bool* desktop) {
    *desktop = false;
    for (std::uint32_t t : types) {
        if (t == c.atom(Atom::NetWmWindowTypeDesktop)) return *desktop = true, -1;
        if (t == c.atom(Atom::NetWmWindowTypeDock)) return WindowLayer::Dock;
        if (t == c.atom(Atom::NetWmWindowTypeNotification)) return WindowLayer::Notification;
        if (t == c.atom(Atom::NetWmWindowTypeUtility) || t == c.atom(Atom::NetWmWindowTypeToolbar))
            return WindowLayer::Floating;
        for (Atom menu :
             {Atom::NetWmWindowTypeMenu, Atom::NetWmWindowTypeDropdownMenu, Atom::NetWmWindowTypePopupMenu,
              Atom::NetWmWindowTypeTooltip, Atom::NetWmWindowTypeCombo, Atom::NetWmWindowTypeDnd})
            if (t == c.atom(menu)) return WindowLayer::PopupMenu;
        if (t == c.atom(Atom::NetWmWindowTypeNormal) || t == c.atom(Atom::NetWmWindowTypeDialog) ||
            t == c.atom(Atom::NetWmWindowTypeSplash))
            break;
    }
    for (std::uint32_t s : states) {
        if (s == c.atom(Atom::NetWmStateAbove)) return WindowLayer::Floating;
        if (s == c.atom(Atom::NetWmStateBelow)) return -1;
    }
    return overrideRedirect ? WindowLayer::PopupMenu : WindowLayer::Normal;
}

Details read(X11Connection& c, Pending& p) {
    xcb_connection_t* x = c.xcb();
    Details d;
    RawWindow& w = d.raw;
    w.window = p.window;
    auto tree = VX_REPLY(xcb_query_tree, x, p.tree);
    auto attributes = VX_REPLY(xcb_get_window_attributes, x, p.attributes);
    auto geometry = VX_REPLY(xcb_get_geometry, x, p.geometry);
    auto position = VX_REPLY(xcb_translate_coordinates, x, p.position);
    auto netName = c.readProperty(p.netName), visibleName = c.readProperty(p.visibleName),
         wmName = c.readProperty(p.wmName), wmClass = c.readProperty(p.wmClass), pid = c.readProperty(p.pid),
         gtkExtents = c.readProperty(p.gtkExtents), type = c.readProperty(p.type),
         state = c.readProperty(p.state), gtkId = c.readProperty(p.gtkId),
         opacity = c.readProperty(p.opacity);
    const qint64 recordedPid = pidFromClientIds(c, p.clientIds);
    if (!tree || !attributes || !geometry || !position) {
        d.raw.window = XCB_NONE; // gone while we asked
        return d;
    }
    d.parent = tree->parent;
    d.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    d.inputOnly = attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY;
    w.depth = geometry->depth;
    w.visual = attributes->visual;
    w.rect = QRect(position->dst_x, position->dst_y, geometry->width, geometry->height);
    w.area = w.rect;
    if (gtkExtents) {
        const auto e = gtkExtents->cardinals(); // left, right, top, bottom
        if (e.size() == 4) {
            const QRect inner = w.rect.adjusted(int(e[0]), int(e[2]), -int(e[1]), -int(e[3]));
            if (inner.width() > 0 && inner.height() > 0) w.rect = inner;
        }
    }
    w.topRect = QRect(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    w.title = titleOf(c, p.window, netName, visibleName, wmName);
    if (wmClass && wmClass->format == 8) {
        const QList<QByteArray> parts = wmClass->bytes.split('\0');
        w.wmInstance = boundText(QString::fromLatin1(parts.value(0)), 256);
        w.wmClass = boundText(QString::fromLatin1(parts.value(1)), 256);
    }
    if (gtkId && gtkId->format == 8) w.gtkApplicationId = boundText(QString::fromUtf8(gtkId->bytes), 256);
    // The server's record wins: a client can write any number into _NET_WM_PID.
    w.pid = recordedPid;
    if (!w.pid && pid && !pid->cardinals().empty()) w.pid = pid->cardinals().front();
    w.layer = layerFor(c, type ? type->cardinals() : std::vector<std::uint32_t>{},
                       state ? state->cardinals() : std::vector<std::uint32_t>{},
                       attributes->override_redirect, &w.desktopElement);
    if (opacity && !opacity->cardinals().empty())
        w.alpha = opacity->cardinals().front() / double(0xffffffffu);
    return d;
}

template <class T> std::span<const T> valuesOf(const T* data, int length) {
    return std::span<const T>(data, std::size_t(std::max(length, 0)));
}
} // namespace

std::vector<xcb_window_t> rootChildren(X11Connection& c) {
    auto tree = VX_REPLY(xcb_query_tree, c.xcb(), xcb_query_tree(c.xcb(), c.root()));
    if (!tree) return {};
    auto children = valuesOf(xcb_query_tree_children(tree.get()), xcb_query_tree_children_length(tree.get()));
    return {children.begin(), children.end()};
}

Scan scanWindows(X11Connection& c, const ScanOptions& options) {
    xcb_connection_t* x = c.xcb();
    Scan scan;
    // Round 1: the manager's list, the stacking of the root's children and the active window.
    auto clientCookie = c.requestProperty(c.root(), c.atom(Atom::NetClientList), kListBytes);
    auto activeCookie = c.requestProperty(c.root(), c.atom(Atom::NetActiveWindow), 4);
    auto treeCookie = xcb_query_tree(x, c.root());
    const auto clientProperty = c.readProperty(clientCookie);
    const auto clients = clientProperty ? clientProperty->cardinals() : std::vector<std::uint32_t>{};
    if (auto active = c.readProperty(activeCookie); active && !active->cardinals().empty())
        scan.active = active->cardinals().front();
    auto tree = VX_REPLY(xcb_query_tree, x, treeCookie);
    if (!tree) return scan;
    scan.complete = true;
    scan.managerLists = clientProperty.has_value();
    const auto childSpan =
        valuesOf(xcb_query_tree_children(tree.get()), xcb_query_tree_children_length(tree.get()));
    scan.stacking.assign(childSpan.begin(), childSpan.end());
    const std::vector<xcb_window_t>& children = scan.stacking;
    std::map<xcb_window_t, std::size_t> stackIndex;
    for (std::size_t i = 0; i < children.size(); ++i)
        stackIndex[children[i]] = i;

    // Round 2: which root children are mapped override-redirect windows (or, without a window
    // manager, plain top-levels).
    std::vector<xcb_window_t> candidates;
    std::set<xcb_window_t> managed(clients.begin(), clients.end());
    const bool only = !options.only.empty();
    if (only) {
        candidates = options.only;
    } else {
        candidates.assign(clients.begin(), clients.end());
        const bool noManager = !clientProperty;
        if (options.unmanaged || noManager) {
            std::vector<xcb_get_window_attributes_cookie_t> cookies;
            for (xcb_window_t w : children)
                cookies.push_back(xcb_get_window_attributes(x, w));
            for (std::size_t i = 0; i < children.size(); ++i) {
                auto a = VX_REPLY(xcb_get_window_attributes, x, cookies[i]);
                if (!a || a->map_state != XCB_MAP_STATE_VIEWABLE ||
                    a->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT)
                    continue;
                if ((a->override_redirect || noManager) && !managed.count(children[i]))
                    candidates.push_back(children[i]);
            }
        }
    }

    // Round 3: everything about each candidate.
    std::vector<Pending> pending;
    pending.reserve(candidates.size());
    for (xcb_window_t w : candidates)
        pending.push_back(request(c, w));
    std::vector<Details> details;
    for (Pending& p : pending) {
        Details d = read(c, p);
        if (d.raw.window == XCB_NONE || d.inputOnly) continue;
        d.raw.managed = managed.count(d.raw.window) > 0;
        // Helper windows of the window manager and toolkits: a pixel, or off every screen.
        const QRect screen(0, 0, c.screen()->width_in_pixels, c.screen()->height_in_pixels);
        if (!d.raw.managed && !only &&
            ((d.raw.rect.width() <= 1 && d.raw.rect.height() <= 1) || !d.raw.rect.intersects(screen)))
            continue;
        details.push_back(std::move(d));
    }

    // Rounds 4+: walk up to the root's children (the frames), a level per round.
    std::vector<xcb_window_t> cursor(details.size());
    for (std::size_t i = 0; i < details.size(); ++i) {
        cursor[i] = details[i].parent == c.root() ? details[i].raw.window : details[i].parent;
        details[i].raw.topLevel = details[i].parent == c.root() ? details[i].raw.window : XCB_NONE;
    }
    for (int level = 0; level < 8; ++level) {
        std::vector<std::pair<std::size_t, xcb_query_tree_cookie_t>> walks;
        for (std::size_t i = 0; i < details.size(); ++i)
            if (!details[i].raw.topLevel && cursor[i]) walks.emplace_back(i, xcb_query_tree(x, cursor[i]));
        if (walks.empty()) break;
        for (auto& [i, cookie] : walks) {
            auto r = VX_REPLY(xcb_query_tree, x, cookie);
            if (!r)
                cursor[i] = XCB_NONE;
            else if (r->parent == c.root())
                details[i].raw.topLevel = cursor[i];
            else
                cursor[i] = r->parent;
        }
    }
    // The frames' geometry and map state.
    std::vector<std::pair<xcb_get_geometry_cookie_t, xcb_get_window_attributes_cookie_t>> frames;
    for (const Details& d : details) {
        const xcb_window_t top = d.raw.topLevel ? d.raw.topLevel : d.raw.window;
        frames.emplace_back(xcb_get_geometry(x, top), xcb_get_window_attributes(x, top));
    }
    for (std::size_t i = 0; i < details.size(); ++i) {
        RawWindow& w = details[i].raw;
        auto g = VX_REPLY(xcb_get_geometry, x, frames[i].first);
        auto a = VX_REPLY(xcb_get_window_attributes, x, frames[i].second);
        if (g) {
            w.topRect = QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
            w.topDepth = g->depth;
        }
        if (a) w.topVisual = a->visual;
        w.onScreen = details[i].viewable && a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        if (!w.topLevel) w.topLevel = w.window;
    }

    for (Details& d : details) {
        if (!options.offScreen && !only && !d.raw.onScreen) continue;
        scan.windows.push_back(std::move(d.raw));
    }
    // Front to back: by the stacking of their frames, topmost first.
    std::stable_sort(scan.windows.begin(), scan.windows.end(), [&](const RawWindow& a, const RawWindow& b) {
        auto ia = stackIndex.find(a.topLevel), ib = stackIndex.find(b.topLevel);
        const long ka = ia == stackIndex.end() ? -1 : long(ia->second);
        const long kb = ib == stackIndex.end() ? -1 : long(ib->second);
        return ka > kb;
    });
    c.dispatchQueued();
    return scan;
}

std::vector<RawDisplay> scanDisplays(X11Connection& c) {
    std::vector<RawDisplay> displays;
    if (c.extensions().randr) {
        auto r = VX_REPLY(xcb_randr_get_monitors, c.xcb(), xcb_randr_get_monitors(c.xcb(), c.root(), 1));
        if (r) {
            std::uint32_t index = 0;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* m = it.data;
                ++index;
                std::uint32_t id = m->name ? m->name : index;
                if (xcb_randr_monitor_info_outputs_length(m) > 0) id = xcb_randr_monitor_info_outputs(m)[0];
                RawDisplay d{id, QRect(m->x, m->y, m->width, m->height)};
                // The primary monitor comes first, as the system lists it.
                if (m->primary)
                    displays.insert(displays.begin(), d);
                else
                    displays.push_back(d);
            }
        }
    }
    if (displays.empty())
        displays.push_back({1, QRect(0, 0, c.screen()->width_in_pixels, c.screen()->height_in_pixels)});
    return displays;
}

std::optional<QString> readTitle(X11Connection& c, xcb_window_t window) {
    auto net = c.requestProperty(window, c.atom(Atom::NetWmName), kMaxTitleBytes);
    auto visible = c.requestProperty(window, c.atom(Atom::NetWmVisibleName), kMaxTitleBytes);
    auto wm = c.requestProperty(window, XCB_ATOM_WM_NAME, kMaxTitleBytes);
    auto a = c.readProperty(net), b = c.readProperty(visible), d = c.readProperty(wm);
    return titleOf(c, window, std::move(a), std::move(b), std::move(d));
}

qint64 serverPid(X11Connection& c, xcb_window_t window) {
    if (!c.extensions().res) return 0;
    xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    return pidFromClientIds(c, xcb_res_query_client_ids(c.xcb(), 1, &spec));
}

std::vector<QImage> readIcons(X11Connection& c, const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_get_property_cookie_t> cookies;
    for (xcb_window_t w : windows)
        cookies.push_back(c.requestProperty(w, c.atom(Atom::NetWmIcon), kIconBytes));
    std::vector<QImage> icons;
    for (auto cookie : cookies) {
        auto p = c.readProperty(cookie);
        icons.push_back(p ? iconFromNetWmIcon(p->cardinals()) : QImage());
    }
    return icons;
}

} // namespace vx::x11
