#include "platform/x11/X11WindowSharing.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Thread.h"

#include <QGuiApplication>
#include <QTimer>
#include <cmath>
#include <numeric>

#include <xcb/composite.h>
#include <xcb/xcbext.h>
#include <xcb/xcb_icccm.h>

namespace vx {

struct X11WindowSharing::Hinting {
    xcb_connection_t* connection;
    xcb_window_t window;
    QSizeF aspect;
    unsigned int request; // the read of the window's current hints
};

// The connection that holds the redirections, opened on a thread of its own so that the main thread
// never waits for the server's greeting; a redirection asked for earlier goes once it is open.
class X11WindowSharing::Redirector final : public QObject {
public:
    void start() { conn_ = x11::X11Connection::open(); }
    void stop() { conn_.reset(); }

    void keepPixels(xcb_window_t window) {
        if (!conn_ || !conn_->extensions().composite) return;
        // Without a redirection nothing holds a covered window's pixels: a meeting application
        // that redirects it itself gets black until we repaint, which a still stage never does. We
        // redirect even under a compositing manager, which may stop, or unredirect a full-screen
        // window.
        xcb_composite_redirect_window(conn_->xcb(), window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        xcb_flush(conn_->xcb());
    }

private:
    std::unique_ptr<x11::X11Connection> conn_;
};

// Opened now rather than at the first share, when the presenter waits for the stage.
X11WindowSharing::X11WindowSharing() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        redirects_ = std::make_unique<x11::X11Thread<Redirector>>(QStringLiteral("velantrix.sharing"));
}

X11WindowSharing::~X11WindowSharing() {
    if (hinting_) xcb_discard_reply(hinting_->connection, hinting_->request);
}

void X11WindowSharing::keepPixels(WId window) {
    if (!window || !redirects_) return;
    redirects_->post([window = xcb_window_t(window)](Redirector& r) { r.keepPixels(window); });
}

void X11WindowSharing::keepAspect(WId window, QSizeF aspect) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !window || aspect.isEmpty()) return;
    // Qt's connection: our write then follows Qt's own writes of the hints in order. Qt's hints
    // (the minimum size and the like) stay; only the aspect is added, once they have been read.
    xcb_connection_t* c = x11->connection();
    const xcb_get_property_cookie_t cookie = xcb_icccm_get_wm_normal_hints(c, xcb_window_t(window));
    xcb_flush(c);
    if (hinting_) xcb_discard_reply(hinting_->connection, hinting_->request); // a newer aspect wins
    hinting_ = std::make_unique<Hinting>(Hinting{c, xcb_window_t(window), aspect, cookie.sequence});
    finishHinting();
}

// Looks for the reply without waiting for it, and again a moment later while it is not there.
void X11WindowSharing::finishHinting() {
    if (!hinting_) return;
    void* reply = nullptr;
    xcb_generic_error_t* error = nullptr;
    if (!xcb_poll_for_reply(hinting_->connection, hinting_->request, &reply, &error)) {
        QTimer::singleShot(1, &context_, [this] { finishHinting(); });
        return;
    }
    const Hinting h = *std::exchange(hinting_, nullptr);
    const bool gone = error != nullptr; // the window went meanwhile
    std::free(error);
    xcb_size_hints_t hints{};
    auto* property = static_cast<xcb_get_property_reply_t*>(reply);
    if (property) xcb_icccm_get_wm_size_hints_from_reply(&hints, property);
    std::free(reply);
    if (gone) return;
    auto whole = [](double v) { return std::int32_t(std::lround(v * 1000)); };
    std::int32_t num = whole(h.aspect.width()), den = whole(h.aspect.height());
    const std::int32_t divisor = std::gcd(num, den);
    num /= divisor, den /= divisor;
    xcb_icccm_size_hints_set_aspect(&hints, num, den, num, den);
    xcb_icccm_set_wm_normal_hints(h.connection, h.window, &hints);
    xcb_flush(h.connection);
}

} // namespace vx
