#include "platform/x11/X11Desktop.h"

#include "platform/x11/X11Apps.h"
#include "platform/x11/X11CaptureStream.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowScan.h"
#include "base/Lifetime.h"
#include "base/OffMain.h"
#include "platform/ScreenMapping.h"
#include "base/SerialQueue.h"

#include <map>
#include <set>

namespace vx {

using namespace x11;

namespace {

// The window list and the workspace share the main thread's connection and its events.
class X11Desktop final : public Workspace, public WindowList {
public:
    explicit X11Desktop(std::shared_ptr<X11Apps> apps)
        : apps_(std::move(apps)), conn_(X11Connection::open()) {
        if (!conn_) return;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(conn_->xcb(), conn_->root(), XCB_CW_EVENT_MASK, &mask);
        conn_->watch([this](xcb_generic_event_t* e) { handle(e); });
        const Scan scan = scanWindows(*conn_, {.offScreen = true, .unmanaged = false});
        for (const RawWindow& w : scan.windows)
            follow(w);
        if (scan.active) activeWindow_ = scan.active;
        xcb_flush(conn_->xcb());
    }

    // --- WindowList: answered from the cache, never from the server ---------------------------
    std::vector<WindowInfo> onScreenWindows() override {
        std::vector<WindowInfo> out;
        const auto snapshot = cache_.snapshot();
        for (const RawWindow& w : snapshot->windows)
            if (w.onScreen && !w.desktopElement) out.push_back(apps_->entry(w));
        return out;
    }

    WindowLookup lookUp(std::uint32_t number) override {
        const auto snapshot = cache_.snapshot();
        for (const RawWindow& w : snapshot->windows)
            if (w.window == number) return {WindowLookup::Status::listed, apps_->entry(w)};
        // Missing from a list that is current and readable: gone for sure. Otherwise it may be
        // new, or the list could not be read: ask again later.
        const bool definite = snapshot->readable && cache_.settled();
        return {definite ? WindowLookup::Status::gone : WindowLookup::Status::unreadable, std::nullopt};
    }

    std::optional<QRectF> displayFrame(std::uint32_t displayID) override {
        const auto snapshot = cache_.snapshot();
        for (const RawDisplay& d : snapshot->displays)
            if (d.id == displayID) return ScreenMapping::current().toPoints(PixelRect(d.pixels)).qt();
        return std::nullopt;
    }

    std::vector<WindowInfo> windowsAbove(std::uint32_t number) override {
        std::vector<WindowInfo> out;
        for (WindowInfo& e : onScreenWindows()) {
            if (e.number == number) return out;
            out.push_back(std::move(e));
        }
        return {};
    }

    bool orderBelow(WId ours, std::uint32_t other) override {
        return restack(ours, other, XCB_STACK_MODE_BELOW);
    }
    bool orderFront(WId ours) override { return restack(ours, XCB_NONE, XCB_STACK_MODE_ABOVE); }
    bool orderAbove(WId ours, WId sibling) override {
        return restack(ours, xcb_window_t(sibling), XCB_STACK_MODE_ABOVE);
    }

    // --- Workspace ---------------------------------------------------------------------------
    std::optional<RunningApplication> frontmostApplication() override {
        if (!frontmost_ && conn_ && activeWindow_) frontmost_ = applicationOf(activeWindow_);
        return frontmost_;
    }

    std::vector<RunningApplication> runningApplications() override {
        if (!conn_) return {apps_->own()};
        const Scan scan = scanWindows(*conn_, {.offScreen = true, .unmanaged = false});
        const std::vector<RawWindow> missing = apps_->missingIcons(scan.windows);
        std::vector<xcb_window_t> windows;
        for (const RawWindow& w : missing)
            windows.push_back(w.window);
        const std::vector<QImage> icons = readIcons(*conn_, windows);
        for (std::size_t i = 0; i < missing.size(); ++i)
            apps_->setIcon(missing[i], icons[i]);
        return apps_->applications(scan.windows);
    }

private:
    // Ordering goes through the window manager when there is one: it owns the frames. Managers
    // differ on a sibling (openbox lowers to the bottom whatever it is), so "directly below" is
    // asked as two raises: ours, then the other window over it.
    bool restack(WId ours, xcb_window_t sibling, std::uint32_t mode) {
        if (!conn_ || !ours) return false;
        xcb_connection_t* x = conn_->xcb();
        const auto supported = managerSupports();
        if (!supported) { // no manager: the top-levels are siblings of their own
            const std::uint32_t values[2] = {sibling, mode};
            const std::uint16_t mask = sibling ? XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE
                                               : XCB_CONFIG_WINDOW_STACK_MODE;
            xcb_configure_window(x, xcb_window_t(ours), mask, sibling ? values : values + 1);
            xcb_flush(x);
            return true;
        }
        const bool message = supported->count(conn_->atom(Atom::NetRestackWindow)) > 0;
        if (message && sibling && mode == XCB_STACK_MODE_ABOVE) {
            // Directly above a sibling is asked as it is: raising ours would lift it over
            // whatever the presenter has in front.
            sendRestack(xcb_window_t(ours), sibling, XCB_STACK_MODE_ABOVE);
            xcb_flush(x);
            return true;
        }
        auto raise = [&](xcb_window_t window) {
            if (!message) {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(x, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                return;
            }
            sendRestack(window, XCB_NONE, XCB_STACK_MODE_ABOVE);
        };
        raise(xcb_window_t(ours));
        if (sibling && mode == XCB_STACK_MODE_BELOW) raise(sibling);
        xcb_flush(x);
        return true;
    }

    void sendRestack(xcb_window_t window, xcb_window_t sibling, std::uint32_t mode) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = conn_->atom(Atom::NetRestackWindow);
        m.data.data32[0] = 2; // from a pager-like source: honoured as asked
        m.data.data32[1] = sibling;
        m.data.data32[2] = mode;
        xcb_send_event(conn_->xcb(), 0, conn_->root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
    }

    // The atoms of _NET_SUPPORTED; none without an EWMH window manager.
    std::optional<std::set<xcb_atom_t>> managerSupports() {
        auto cookie = conn_->requestProperty(conn_->root(), conn_->atom(Atom::NetSupported), 16 * 1024);
        const auto supported = conn_->readProperty(cookie);
        if (!supported) return std::nullopt;
        const auto atoms = supported->cardinals();
        return std::set<xcb_atom_t>(atoms.begin(), atoms.end());
    }

    std::optional<RunningApplication> applicationOf(xcb_window_t window) {
        const Scan scan = scanWindows(*conn_, {.only = {window}});
        if (scan.windows.empty() || scan.windows.front().pid <= 0) return std::nullopt;
        return apps_->application(scan.windows.front());
    }

    // Watches a client's properties and remembers its process and title.
    void follow(const RawWindow& w) {
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(conn_->xcb(), w.window, XCB_CW_EVENT_MASK, &mask);
        clients_[w.window] = Client{w.pid, w.title.value_or(QString())};
    }

    void handle(xcb_generic_event_t* event) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
        if (e->window == conn_->root()) {
            if (e->atom == conn_->atom(Atom::NetActiveWindow))
                activeChanged();
            else if (e->atom == conn_->atom(Atom::NetClientList))
                clientsChanged();
        } else if (e->atom == conn_->atom(Atom::NetWmName) ||
                   e->atom == conn_->atom(Atom::NetWmVisibleName) || e->atom == XCB_ATOM_WM_NAME) {
            titleChanged(e->window);
        }
    }

    void activeChanged() {
        auto cookie = conn_->requestProperty(conn_->root(), conn_->atom(Atom::NetActiveWindow), 4);
        const auto p = conn_->readProperty(cookie);
        const xcb_window_t active = p && !p->cardinals().empty() ? p->cardinals().front() : XCB_NONE;
        // The window manager reports none for a moment on every switch: keep the last one.
        if (!active || active == activeWindow_) return;
        activeWindow_ = active;
        Q_EMIT activeWindowChanged(active);
        const auto app = applicationOf(active);
        if (!app) return;
        const bool changed = !frontmost_ || frontmost_->pid != app->pid;
        frontmost_ = app;
        if (changed) Q_EMIT applicationActivated(*app);
    }

    void clientsChanged() {
        const Scan scan = scanWindows(*conn_, {.offScreen = true, .unmanaged = false});
        std::set<qint64> knownPids;
        for (const auto& [window, client] : clients_)
            knownPids.insert(client.pid);
        std::map<xcb_window_t, Client> before = std::move(clients_);
        clients_.clear();
        std::set<qint64> announced;
        for (const RawWindow& w : scan.windows) {
            if (auto it = before.find(w.window); it != before.end()) {
                clients_[w.window] = it->second;
                continue;
            }
            follow(w);
            if (w.pid > 0 && !knownPids.count(w.pid) && announced.insert(w.pid).second) {
                const RunningApplication app = apps_->application(w);
                Q_EMIT applicationWillLaunch(app);
                Q_EMIT applicationDidLaunch(app);
            }
        }
        xcb_flush(conn_->xcb());
    }

    void titleChanged(xcb_window_t window) {
        auto it = clients_.find(window);
        if (it == clients_.end()) return;
        const QString title = readTitle(*conn_, window).value_or(QString());
        if (title == it->second.title) return; // one change often touches two properties
        it->second.title = title;
        Q_EMIT windowTitleChanged(window, title);
    }

    struct Client {
        qint64 pid = 0;
        QString title;
    };
    std::shared_ptr<X11Apps> apps_;
    std::unique_ptr<X11Connection> conn_;
    X11WindowCache cache_;
    std::map<xcb_window_t, Client> clients_;
    xcb_window_t activeWindow_ = XCB_NONE;
    std::optional<RunningApplication> frontmost_;
};

// What a content query brings back from the listing thread.
struct RawContent {
    std::vector<RawDisplay> displays;
    std::vector<RawWindow> windows;
};

class X11ScreenCapture final : public ScreenCapture {
public:
    explicit X11ScreenCapture(std::shared_ptr<X11Apps> apps)
        : apps_(std::move(apps)), queue_(makeThreadQueue(QStringLiteral("velantrix.content"))),
          conn_(std::make_shared<std::unique_ptr<X11Connection>>()) {}
    ~X11ScreenCapture() override {
        // The listing connection belongs to the queue's thread: close it there.
        queue_->post([conn = conn_] { conn->reset(); });
        queue_->drain();
    }

    QCoro::Task<ShareableContent> shareableContent(ContentQuery query) override {
        const auto alive = lifetime_.token();
        auto conn = conn_;
        auto apps = apps_;
        // Awaiters are named locals: g++ 12 mishandles temporaries inside co_await expressions.
        auto list = offMain(post(), [conn, query]() -> RawContent {
            if (!*conn) *conn = X11Connection::open();
            if (!*conn || (*conn)->broken())
                throw CaptureError(CaptureError::Code::NoDisplay,
                                   QStringLiteral("No X11 display is available."));
            X11Connection& c = **conn;
            RawContent out;
            out.displays = scanDisplays(c);
            for (RawWindow& w : scanWindows(c, {.offScreen = !query.onScreenWindowsOnly}).windows) {
                if (query.excludeDesktopWindows && w.desktopElement) continue;
                out.windows.push_back(std::move(w));
            }
            return out;
        });
        RawContent content = co_await list;
        if (!alive)
            throw CaptureError(CaptureError::Code::NoDisplay,
                               QStringLiteral("The capture service has stopped."));
        // Icons are read once per process.
        const std::vector<RawWindow> missing = apps->missingIcons(content.windows);
        if (!missing.empty()) {
            std::vector<xcb_window_t> windows;
            for (const RawWindow& w : missing)
                windows.push_back(w.window);
            auto read = offMain(post(), [conn, windows] {
                return *conn ? readIcons(**conn, windows) : std::vector<QImage>(windows.size());
            });
            const std::vector<QImage> icons = co_await read;
            for (std::size_t i = 0; i < missing.size() && i < icons.size(); ++i)
                apps->setIcon(missing[i], icons[i]);
        }
        const ScreenMapping mapping = ScreenMapping::current();
        ShareableContent result;
        for (const RawDisplay& d : content.displays)
            result.displays.push_back(CaptureDisplay{d.id, mapping.toPoints(PixelRect(d.pixels)).qt(),
                                                     mapping.ratioFor(PixelRect(d.pixels)), d.pixels});
        for (const RawWindow& w : content.windows)
            result.windows.push_back(apps->captureWindow(w));
        result.applications = apps->applications(content.windows);
        co_return result;
    }

    std::shared_ptr<CaptureStream> makeStream(ContentFilter filter, StreamConfiguration configuration,
                                              StreamHandlers handlers) override {
        return x11::makeX11CaptureStream(std::move(filter), std::move(configuration), std::move(handlers));
    }

private:
    std::function<void(std::function<void()>)> post() {
        SerialQueue* queue = queue_.get();
        return [queue](std::function<void()> job) { queue->post(std::move(job)); };
    }
    std::shared_ptr<X11Apps> apps_;
    std::unique_ptr<SerialQueue> queue_;
    std::shared_ptr<std::unique_ptr<X11Connection>> conn_; // used on the queue's thread only
    Lifetime lifetime_;                                    // last: ends first
};

} // namespace

bool x11DisplayReachable() {
    return X11Connection::open() != nullptr;
}

X11Services makeX11Services() {
    auto apps = std::make_shared<X11Apps>();
    auto desktop = std::make_shared<X11Desktop>(apps);
    return X11Services{std::make_shared<X11ScreenCapture>(apps), desktop, desktop};
}

} // namespace vx
