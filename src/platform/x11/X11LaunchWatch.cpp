#include "platform/x11/X11LaunchWatch.h"

#include "platform/AppIdentity.h"
#include "platform/WindowText.h"
#include "platform/x11/X11Apps.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11Thread.h"
#include "platform/x11/X11WindowScan.h"

#include <map>

namespace vx {

using namespace x11;

namespace {

// On a thread of its own: a window is followed from its creation until it maps or goes away. By
// then it has either named its application or never will before it shows. What a window says
// about itself goes to the main thread, which knows the applications.
class LaunchWatcher final : public QObject {
public:
    using Named = std::function<void(RawWindow)>;
    explicit LaunchWatcher(Named named) : named_(std::move(named)) {}

    void start() {
        conn_ = X11Connection::open();
        if (!conn_) return;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_->xcb(), conn_->root(), XCB_CW_EVENT_MASK, &mask);
        conn_->watch([this](xcb_generic_event_t* e) { handle(e); });
        xcb_flush(conn_->xcb());
    }
    void stop() { conn_.reset(); }

private:
    struct Young {
        qint64 pid = 0;
        QString reported; // the application id last reported; empty until the window names one
    };

    void handle(xcb_generic_event_t* event) {
        switch (event->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (e->parent == conn_->root()) created(e->window);
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->atom == XCB_ATOM_WM_CLASS || e->atom == conn_->atom(Atom::GtkApplicationId))
                identify(e->window);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            forget(e->window, true);
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            forget(e->window, false);
            break;
        }
        default:
            break;
        }
    }

    void created(xcb_window_t window) {
        // Selected before the first read, so a class written in between still arrives as an event.
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_->xcb(), window, XCB_CW_EVENT_MASK, &mask);
        Young young;
        young.pid = serverPid(*conn_, window);
        young_[window] = young;
        identify(window);
    }

    void identify(xcb_window_t window) {
        auto it = young_.find(window);
        if (it == young_.end()) return;
        auto classCookie = conn_->requestProperty(window, XCB_ATOM_WM_CLASS, 1024);
        auto gtkCookie = conn_->requestProperty(window, conn_->atom(Atom::GtkApplicationId), 1024);
        const auto wmClass = conn_->readProperty(classCookie);
        const auto gtkId = conn_->readProperty(gtkCookie);
        RawWindow raw;
        raw.window = window;
        raw.pid = it->second.pid;
        if (wmClass && wmClass->format == 8) {
            const QList<QByteArray> parts = wmClass->bytes.split('\0');
            raw.wmInstance = boundText(QString::fromLatin1(parts.value(0)), 256);
            raw.wmClass = boundText(QString::fromLatin1(parts.value(1)), 256);
        }
        if (gtkId && gtkId->format == 8)
            raw.gtkApplicationId = boundText(QString::fromUtf8(gtkId->bytes), 256);
        if (raw.wmClass.isEmpty() && raw.wmInstance.isEmpty() && raw.gtkApplicationId.isEmpty()) return;
        const QString appId = identifyApplication(raw.gtkApplicationId, raw.wmInstance, raw.wmClass,
                                                  *DesktopEntryIndex::system())
                                  .appId;
        if (appId.isEmpty() || appId == it->second.reported) return;
        it->second.reported = appId;
        named_(std::move(raw));
    }

    void forget(xcb_window_t window, bool mapped) {
        auto it = young_.find(window);
        if (it == young_.end()) return;
        if (mapped) {
            identify(window); // a class written just before mapping
            const std::uint32_t none = 0;
            xcb_change_window_attributes(conn_->xcb(), window, XCB_CW_EVENT_MASK, &none);
            xcb_flush(conn_->xcb());
        }
        young_.erase(window);
    }

    Named named_;
    std::unique_ptr<X11Connection> conn_;
    std::map<xcb_window_t, Young> young_;
};

class X11LaunchWatch final : public LaunchWatch {
public:
    // The thread ends before this object: nothing is posted to it once it is gone.
    X11LaunchWatch()
        : thread_(QStringLiteral("velantrix.launches"), [this](RawWindow raw) {
              QMetaObject::invokeMethod(
                  this, [this, raw = std::move(raw)] { named(raw); }, Qt::QueuedConnection);
          }) {}

private:
    void named(const RawWindow& raw) {
        const RunningApplication owner = apps_.application(raw);
        if (!owner.appId.isEmpty()) Q_EMIT windowCreated(raw.window, owner);
    }

    X11Apps apps_;
    X11Thread<LaunchWatcher> thread_; // last: stopped first
};

} // namespace

std::shared_ptr<LaunchWatch> makeX11LaunchWatch() {
    return std::make_shared<X11LaunchWatch>();
}

} // namespace vx
