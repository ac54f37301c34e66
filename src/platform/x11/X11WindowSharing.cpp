#include "platform/x11/X11WindowSharing.h"

#include "platform/x11/X11Connection.h"

#include <QGuiApplication>
#include <cmath>
#include <numeric>

#include <xcb/composite.h>
#include <xcb/xcb_icccm.h>

namespace vx {

X11WindowSharing::X11WindowSharing() = default;
X11WindowSharing::~X11WindowSharing() = default;

void X11WindowSharing::keepPixels(WId window) {
    if (!window) return;
    if (!conn_) conn_ = x11::X11Connection::open();
    if (!conn_ || !conn_->extensions().composite) return;
    // Without a redirection nothing holds a covered window's pixels: a meeting application that
    // redirects it itself gets black until we repaint, which a still stage never does. We redirect
    // even under a compositing manager, which may stop, or unredirect a full-screen window.
    xcb_composite_redirect_window(conn_->xcb(), xcb_window_t(window), XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(conn_->xcb());
}

void X11WindowSharing::keepAspect(WId window, QSizeF aspect) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || aspect.isEmpty()) return;
    // Qt's connection: our write then follows Qt's own writes of the hints in order.
    xcb_connection_t* c = x11->connection();
    xcb_size_hints_t hints{};
    // Qt's hints (the minimum size and the like) stay; only the aspect is added.
    xcb_icccm_get_wm_normal_hints_reply(c, xcb_icccm_get_wm_normal_hints(c, xcb_window_t(window)), &hints,
                                        nullptr);
    auto whole = [](double v) { return std::int32_t(std::lround(v * 1000)); };
    std::int32_t num = whole(aspect.width()), den = whole(aspect.height());
    const std::int32_t divisor = std::gcd(num, den);
    num /= divisor, den /= divisor;
    xcb_icccm_size_hints_set_aspect(&hints, num, den, num, den);
    xcb_icccm_set_wm_normal_hints(c, xcb_window_t(window), &hints);
    xcb_flush(c);
}

} // namespace vx
