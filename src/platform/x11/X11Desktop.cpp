#include "platform/x11/X11Desktop.h"

#include "platform/x11/X11Apps.h"
#include "platform/x11/X11CaptureStream.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11OverlaySupport.h"
#include "platform/x11/X11WindowCache.h"
#include "platform/x11/X11WindowScan.h"
#include "base/Lifetime.h"
#include "base/Mailbox.h"
#include "base/OffMain.h"
#include "platform/ScreenMapping.h"
#include "base/SerialQueue.h"

#include <map>
#include <set>

namespace vx {

using namespace x11;

namespace {

// The window list and the workspace, answered from the window cache. Its snapshots arrive here
// one at a time, and what changed between two of them becomes the workspace's signals.
class X11Desktop final : public Workspace, public WindowList {
public:
    using Snapshot = X11WindowCache::Snapshot;

    X11Desktop(std::shared_ptr<X11Apps> apps, std::shared_ptr<X11WindowCache> cache)
        : apps_(std::move(apps)), cache_(std::move(cache)),
          updates_(this, [this](std::shared_ptr<const Snapshot> s) { follow(std::move(s)); }) {
        cache_->subscribe(
            [sender = updates_.sender()](std::shared_ptr<const Snapshot> s) { sender.put(std::move(s)); });
    }

    // --- WindowList: answered from the cache, never from the server ---------------------------
    std::vector<WindowInfo> onScreenWindows() override {
        std::vector<WindowInfo> out;
        const auto snapshot = cache_->snapshot();
        for (const RawWindow& w : snapshot->windows)
            if (w.onScreen && !w.desktopElement) out.push_back(apps_->entry(w));
        return out;
    }

    WindowLookup lookUp(std::uint32_t number) override {
        const auto snapshot = cache_->snapshot();
        if (const RawWindow* w = snapshot->find(number))
            return {WindowLookup::Status::listed, apps_->entry(*w)};
        // Missing from a list that is current and readable: gone for sure. Otherwise it may be
        // new, or the list could not be read: ask again later.
        const bool definite = snapshot->readable && cache_->settled();
        return {definite ? WindowLookup::Status::gone : WindowLookup::Status::unreadable, std::nullopt};
    }

    std::optional<QRectF> displayFrame(std::uint32_t displayID) override {
        const auto snapshot = cache_->snapshot();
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

    // --- Workspace: answered from the cache too ------------------------------------------------
    std::optional<RunningApplication> frontmostApplication() override {
        // From the snapshot the signals were made of, not a newer one: an answer ahead of them
        // would make the next activation look like no change.
        if (!frontmost_) frontmost_ = applicationOf(seen(), seen().active);
        return frontmost_;
    }

    std::vector<RunningApplication> runningApplications() override {
        const auto snapshot = cache_->snapshot();
        takeIcons(*snapshot);
        std::vector<RawWindow> clients;
        for (const RawWindow& w : snapshot->windows)
            if (snapshot->isClient(w)) clients.push_back(w);
        return apps_->applications(clients);
    }

private:
    // Ordering goes through the window manager when there is one: it owns the frames. Managers
    // differ on a sibling (openbox lowers to the bottom whatever it is), so "directly below" is
    // asked as two raises: ours, then the other window over it.
    bool restack(WId ours, xcb_window_t sibling, std::uint32_t mode) {
        X11Connection* conn = cache_->requests();
        if (!conn || !ours) return false;
        xcb_connection_t* x = conn->xcb();
        const auto snapshot = cache_->snapshot();
        const auto& supported = snapshot->managerSupports;
        if (!supported) { // no manager: the top-levels are siblings of their own
            const std::uint32_t values[2] = {sibling, mode};
            const std::uint16_t mask = sibling ? XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE
                                               : XCB_CONFIG_WINDOW_STACK_MODE;
            xcb_configure_window(x, xcb_window_t(ours), mask, sibling ? values : values + 1);
            xcb_flush(x);
            return true;
        }
        const bool message = supported->count(conn->atom(Atom::NetRestackWindow)) > 0;
        if (message && sibling && mode == XCB_STACK_MODE_ABOVE) {
            // Directly above a sibling is asked as it is: raising ours would lift it over
            // whatever the presenter has in front.
            sendRestack(*conn, xcb_window_t(ours), sibling, XCB_STACK_MODE_ABOVE);
            xcb_flush(x);
            return true;
        }
        auto raise = [&](xcb_window_t window) {
            if (!message) {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(x, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
                return;
            }
            sendRestack(*conn, window, XCB_NONE, XCB_STACK_MODE_ABOVE);
        };
        raise(xcb_window_t(ours));
        if (sibling && mode == XCB_STACK_MODE_BELOW) raise(sibling);
        xcb_flush(x);
        return true;
    }

    static void sendRestack(X11Connection& conn, xcb_window_t window, xcb_window_t sibling,
                            std::uint32_t mode) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = conn.atom(Atom::NetRestackWindow);
        m.data.data32[0] = 2; // from a pager-like source: honoured as asked
        m.data.data32[1] = sibling;
        m.data.data32[2] = mode;
        xcb_send_event(conn.xcb(), 0, conn.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
    }

    // The last snapshot followed; at first the cache's first reading: what is there already is no
    // news. Taken when first needed, so making the desktop does not wait for that reading.
    const Snapshot& seen() {
        if (!seen_) seen_ = cache_->first();
        return *seen_;
    }

    std::optional<RunningApplication> applicationOf(const Snapshot& snapshot, xcb_window_t window) {
        const RawWindow* w = window ? snapshot.find(window) : nullptr;
        if (!w || w->pid <= 0) return std::nullopt;
        takeIcons(snapshot);
        return apps_->application(*w);
    }

    // Icons the cache has read for processes the applications do not know yet.
    void takeIcons(const Snapshot& snapshot) {
        for (const RawWindow& w : apps_->missingIcons(snapshot.windows))
            if (auto it = snapshot.icons.find(w.pid); it != snapshot.icons.end())
                apps_->setIcon(w, it->second);
    }

    // Titles of clients that changed, processes that showed their first client, and the active
    // window, each announced once.
    void follow(std::shared_ptr<const Snapshot> now) {
        seen();
        const auto before = std::exchange(seen_, now);
        std::map<xcb_window_t, const RawWindow*> known;
        std::set<qint64> knownPids;
        for (const RawWindow& w : before->windows) {
            if (!before->isClient(w)) continue;
            known[w.window] = &w;
            knownPids.insert(w.pid);
        }
        std::set<qint64> announced;
        for (const RawWindow& w : now->windows) {
            if (!now->isClient(w)) continue;
            if (const auto it = known.find(w.window); it != known.end()) {
                const QString title = w.title.value_or(QString());
                if (title != it->second->title.value_or(QString()))
                    Q_EMIT windowTitleChanged(w.window, title);
                continue;
            }
            if (w.pid > 0 && !knownPids.count(w.pid) && announced.insert(w.pid).second) {
                takeIcons(*now);
                const RunningApplication app = apps_->application(w);
                Q_EMIT applicationWillLaunch(app);
                Q_EMIT applicationDidLaunch(app);
            }
        }
        if (now->active && now->active != before->active) {
            activePending_ = true;
            Q_EMIT activeWindowChanged(now->active);
        }
        // The active window may be listed a moment after it is named.
        if (!activePending_) return;
        const auto app = applicationOf(*now, now->active);
        if (!app) return;
        activePending_ = false;
        const bool changed = !frontmost_ || frontmost_->pid != app->pid;
        frontmost_ = app;
        if (changed) Q_EMIT applicationActivated(*app);
    }

    std::shared_ptr<X11Apps> apps_;
    std::shared_ptr<X11WindowCache> cache_;
    std::shared_ptr<const Snapshot> seen_; // the last snapshot followed
    std::optional<RunningApplication> frontmost_;
    bool activePending_ = false;
    Mailbox<std::shared_ptr<const Snapshot>> updates_; // last: closed first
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
    auto cache = std::make_shared<X11WindowCache>();
    auto desktop = std::make_shared<X11Desktop>(apps, cache);
    return X11Services{std::make_shared<X11ScreenCapture>(apps), desktop, desktop,
                       makeX11OverlaySupport(cache)};
}

} // namespace vx
