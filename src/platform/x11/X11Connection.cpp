#include "platform/x11/X11Connection.h"

#include <QSocketNotifier>

#include <utility>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/res.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

namespace vx::x11 {

namespace {
constexpr const char* kAtomNames[] = {
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_NAME",
    "_NET_WM_VISIBLE_NAME",
    "_NET_WM_PID",
    "_NET_FRAME_EXTENTS",
    "_GTK_FRAME_EXTENTS",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_STATE_HIDDEN",
    "_GTK_APPLICATION_ID",
    "_NET_WM_ICON",
    "_NET_WM_WINDOW_OPACITY",
    "UTF8_STRING",
    "COMPOUND_TEXT",
    "_NET_RESTACK_WINDOW",
    "_NET_SUPPORTED",
    "_XROOTPMAP_ID",
    "_NET_WM_DESKTOP",
    "_NET_WM_STATE_STICKY",
};
static_assert(std::size(kAtomNames) == std::size_t(Atom::Count));
} // namespace

std::vector<std::uint32_t> Property::cardinals() const {
    std::vector<std::uint32_t> out;
    if (format != 32) return out;
    out.resize(std::size_t(bytes.size()) / 4);
    if (!out.empty()) std::memcpy(out.data(), bytes.constData(), out.size() * 4);
    return out;
}

std::unique_ptr<X11Connection> X11Connection::open() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return nullptr;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    std::unique_ptr<X11Connection> c(new X11Connection);
    c->display_ = display;
    XSetEventQueueOwner(display, XCBOwnsEventQueue);
    c->xcb_ = XGetXCBConnection(display);
    c->screen_ = xcb_setup_roots_iterator(xcb_get_setup(c->xcb_)).data;
    { // Xlib's default screen may not be the first.
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c->xcb_));
        for (int i = 0; i < DefaultScreen(display) && it.rem; ++i)
            xcb_screen_next(&it);
        if (it.rem) c->screen_ = it.data, c->screenNumber_ = DefaultScreen(display);
    }
    xcb_connection_t* x = c->xcb_;

    // Everything is asked for first, then the replies are read.
    for (std::size_t i = 0; i < c->atomCookies_.size(); ++i)
        c->atomCookies_[i] = xcb_intern_atom(x, 0, std::uint16_t(std::strlen(kAtomNames[i])), kAtomNames[i]);
    auto ext = [&](xcb_extension_t* e) {
        xcb_prefetch_extension_data(x, e);
        return e;
    };
    xcb_extension_t* exts[] = {ext(&xcb_composite_id), ext(&xcb_shm_id),    ext(&xcb_damage_id),
                               ext(&xcb_randr_id),     ext(&xcb_xfixes_id), ext(&xcb_render_id),
                               ext(&xcb_res_id),       ext(&xcb_input_id)};
    auto present = [&](xcb_extension_t* e) -> const xcb_query_extension_reply_t* {
        const auto* d = xcb_get_extension_data(x, e);
        return d && d->present ? d : nullptr;
    };
    Extensions& e = c->ext_;
    e.shm = present(exts[1]) != nullptr;
    e.render = present(exts[5]) != nullptr;
    e.res = present(exts[6]) != nullptr;
    // Extensions whose version matters are initialised with their version requests, sent together.
    xcb_composite_query_version_cookie_t composite{};
    xcb_damage_query_version_cookie_t damage{};
    xcb_randr_query_version_cookie_t randr{};
    xcb_xfixes_query_version_cookie_t xfixes{};
    xcb_input_xi_query_version_cookie_t xinput{};
    xcb_res_query_version_cookie_t res{};
    xcb_render_query_version_cookie_t render{};
    if (present(exts[0])) composite = xcb_composite_query_version(x, 0, 4);
    if (auto d = present(exts[2])) damage = xcb_damage_query_version(x, 1, 1), e.damageEvent = d->first_event;
    if (auto d = present(exts[3])) randr = xcb_randr_query_version(x, 1, 5), e.randrEvent = d->first_event;
    if (auto d = present(exts[4])) xfixes = xcb_xfixes_query_version(x, 5, 0), e.xfixesEvent = d->first_event;
    if (auto d = present(exts[7]))
        xinput = xcb_input_xi_query_version(x, 2, 2), e.xinputOpcode = d->major_opcode;
    if (e.res) res = xcb_res_query_version(x, 1, 2);
    if (e.render) render = xcb_render_query_version(x, 0, 11);
    if (present(exts[0])) e.composite = VX_REPLY(xcb_composite_query_version, x, composite) != nullptr;
    if (present(exts[2])) e.damage = VX_REPLY(xcb_damage_query_version, x, damage) != nullptr;
    if (present(exts[3])) {
        auto r = VX_REPLY(xcb_randr_query_version, x, randr);
        e.randr = r && (r->major_version > 1 || r->minor_version >= 5);
    }
    if (present(exts[4])) e.xfixes = VX_REPLY(xcb_xfixes_query_version, x, xfixes) != nullptr;
    if (present(exts[7])) {
        auto r = VX_REPLY(xcb_input_xi_query_version, x, xinput);
        e.xinput = r && r->major_version >= 2;
    }
    if (e.res) e.res = VX_REPLY(xcb_res_query_version, x, res) != nullptr;
    if (e.render) e.render = VX_REPLY(xcb_render_query_version, x, render) != nullptr;
    return c;
}

void X11Connection::readAtoms() const {
    for (std::size_t i = 0; i < atomCookies_.size(); ++i)
        if (auto r = VX_REPLY(xcb_intern_atom, xcb_, atomCookies_[i])) atoms_[i] = r->atom;
}

X11Connection::~X11Connection() {
    notifier_.reset();
    if (display_) XCloseDisplay(display_);
}

xcb_get_property_cookie_t X11Connection::requestProperty(xcb_window_t window, xcb_atom_t property,
                                                         std::uint32_t maxBytes, std::uint32_t from) {
    return xcb_get_property(xcb_, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, from / 4,
                            (maxBytes + 3) / 4);
}

std::optional<Property> X11Connection::readProperty(xcb_get_property_cookie_t cookie) {
    auto r = VX_REPLY(xcb_get_property, xcb_, cookie);
    if (!r || r->type == XCB_NONE) return std::nullopt;
    Property p;
    p.type = r->type;
    p.format = r->format;
    const int length = xcb_get_property_value_length(r.get());
    p.bytes = QByteArray(static_cast<const char*>(xcb_get_property_value(r.get())), std::max(length, 0));
    p.truncated = r->bytes_after > 0;
    p.bytesAfter = r->bytes_after;
    return p;
}

std::optional<QString> X11Connection::compoundText(const QByteArray& bytes) const {
    XTextProperty prop;
    prop.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.constData()));
    prop.encoding = atom(Atom::CompoundText);
    prop.format = 8;
    prop.nitems = static_cast<unsigned long>(bytes.size());
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(display_, &prop, &list, &count) < Success || !list) return std::nullopt;
    std::optional<QString> text;
    if (count > 0 && list[0]) text = QString::fromUtf8(list[0]);
    XFreeStringList(list);
    return text;
}

void X11Connection::watch(std::function<void(xcb_generic_event_t*)> handler) {
    handler_ = std::move(handler);
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(xcb_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        while (xcb_generic_event_t* event = xcb_poll_for_event(xcb_))
            dispatch(event);
        if (broken()) notifier_->setEnabled(false);
    });
}

void X11Connection::dispatchQueued() {
    if (!handler_ || dispatchPending_) return;
    // Later, from the event loop: handlers must not run inside the caller's request.
    dispatchPending_ = true;
    QMetaObject::invokeMethod(
        notifier_.get(),
        [this] {
            dispatchPending_ = false;
            dispatchQueuedNow();
        },
        Qt::QueuedConnection);
}

void X11Connection::dispatchQueuedNow() {
    if (!handler_) return;
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(xcb_))
        dispatch(event);
}

void X11Connection::dispatchQueuedAround(unsigned int sequence, const std::function<void()>& at) {
    bool done = false;
    const auto apply = [&] {
        if (!std::exchange(done, true)) at();
    };
    while (xcb_generic_event_t* event = handler_ ? xcb_poll_for_queued_event(xcb_) : nullptr) {
        // An event carries the number of the last request the server had taken when it sent it.
        if (std::int32_t(event->full_sequence - sequence) >= 0) apply();
        dispatch(event);
    }
    apply();
}

void X11Connection::dispatch(xcb_generic_event_t* event) {
    // Errors of requests whose replies nobody waited for land here; they are expected (windows
    // vanish at any time) and ignored.
    if (event->response_type != 0 && handler_) handler_(event);
    std::free(event);
}

std::optional<std::pair<int, int>> X11Connection::pixmapFormat(std::uint8_t depth) const {
    const xcb_setup_t* setup = xcb_get_setup(xcb_);
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            return std::make_pair(int(it.data->bits_per_pixel), int(it.data->scanline_pad));
    }
    return std::nullopt;
}

xcb_visualtype_t* X11Connection::visual(xcb_visualid_t id) const {
    for (auto d = xcb_screen_allowed_depths_iterator(screen_); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    }
    return nullptr;
}

xcb_void_cookie_t requestRootInputEvents(X11Connection& c, std::uint32_t mask) {
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } m{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, mask};
    const xcb_void_cookie_t cookie = xcb_input_xi_select_events_checked(c.xcb(), c.root(), 1, &m.head);
    xcb_flush(c.xcb());
    return cookie;
}

bool selectRootInputEvents(X11Connection& c, std::uint32_t mask) {
    xcb_generic_error_t* e = xcb_request_check(c.xcb(), requestRootInputEvents(c, mask));
    if (!e) return true;
    free(e);
    return false;
}

} // namespace vx::x11
