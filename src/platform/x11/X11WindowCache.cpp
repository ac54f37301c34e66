#include "platform/x11/X11WindowCache.h"

#include <QCoreApplication>
#include <QTimer>
#include <xcb/randr.h>
#include <xcb/xfixes.h>
#include <algorithm>

namespace vx::x11 {

namespace {
constexpr auto kFirstReadingWait = std::chrono::seconds(2);
// Without XFixes the compositing manager's selection is looked at this often.
constexpr int kCompositorPollMs = 1000;
} // namespace

const RawWindow* X11WindowCache::Snapshot::find(xcb_window_t window) const {
    for (const RawWindow& w : windows)
        if (w.window == window) return &w;
    return nullptr;
}

// The thread's side: its own connection, the events, and the readings.
class X11WindowCache::Watcher final : public QObject {
public:
    explicit Watcher(X11WindowCache& cache)
        : cache_(cache), timer_(new QTimer(this)), compositorPoll_(new QTimer(this)) {
        timer_->setSingleShot(true);
        connect(timer_, &QTimer::timeout, this, [this] { refresh(); });
        connect(compositorPoll_, &QTimer::timeout, this, [this] {
            if (readCompositor()) publish();
        });
    }

    void start() {
        conn_ = X11Connection::open();
        if (conn_) {
            // Substructure events of the root bring top-levels and frames being mapped, moved,
            // restacked and destroyed; its properties bring the manager's list and stacking.
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(conn_->xcb(), conn_->root(), XCB_CW_EVENT_MASK, &mask);
            if (conn_->extensions().randr)
                xcb_randr_select_input(conn_->xcb(), conn_->root(),
                                       XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE |
                                           XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                                           XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
            watchCompositor();
            cache_.requests_ = conn_.get();
            conn_->watch([this](xcb_generic_event_t* e) { handle(e); });
        }
        refresh();
    }

    void stop() {
        timer_->stop();
        compositorPoll_->stop();
        cache_.requests_ = nullptr;
        conn_.reset();
    }

private:
    void handle(xcb_generic_event_t* event) {
        const xcb_window_t root = conn_->root();
        const std::uint8_t type = event->response_type & 0x7f;
        const Extensions& ext = conn_->extensions();
        if (ext.randr && (type == ext.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY ||
                          type == ext.randrEvent + XCB_RANDR_NOTIFY)) {
            displaysChanged_ = true;
            schedule();
            return;
        }
        if (ext.xfixes && type == ext.xfixesEvent + XCB_XFIXES_SELECTION_NOTIFY) {
            const auto* e = reinterpret_cast<xcb_xfixes_selection_notify_event_t*>(event);
            if (e->selection == compositorSelection_ &&
                std::exchange(compositing_, e->owner != XCB_NONE) != compositing_)
                publish();
            return;
        }
        switch (type) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (e->window == root) {
                if (e->atom == conn_->atom(Atom::NetClientList) ||
                    e->atom == conn_->atom(Atom::NetClientListStacking))
                    markAll();
                else if (e->atom == conn_->atom(Atom::NetActiveWindow))
                    activeChanged_ = true, schedule();
                else if (e->atom == conn_->atom(Atom::NetSupported))
                    supportedChanged_ = true, schedule();
            } else if (followed_.count(e->window) && describesWindow(e->atom)) {
                mark(e->window);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (e->event != root) {
                if (followed_.count(e->window)) mark(e->window);
                break;
            }
            // A top-level (a frame, or an unmanaged window) moved, resized or was restacked.
            for (const RawWindow& w : windows_)
                if (w.topLevel == e->window) mark(w.window);
            order_ = true;
            schedule();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            if (e->event == root) {
                markAll();
            } else if (followed_.erase(e->window)) {
                // Definite: gone now, not after the next reading.
                std::erase_if(windows_, [&](const RawWindow& w) { return w.window == e->window; });
                dirty_.erase(e->window);
                publish();
            }
            break;
        }
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_REPARENT_NOTIFY: {
            // The event's window is the first field after the sequence in all three.
            const auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (e->event == root)
                markAll();
            else if (followed_.count(e->window))
                mark(e->window);
            break;
        }
        default:
            break;
        }
    }

    bool describesWindow(xcb_atom_t atom) const {
        const X11Connection& c = *conn_;
        for (Atom a :
             {Atom::NetWmName, Atom::NetWmVisibleName, Atom::NetWmPid, Atom::GtkFrameExtents,
              Atom::NetWmWindowType, Atom::NetWmState, Atom::GtkApplicationId, Atom::NetWmWindowOpacity})
            if (atom == c.atom(a)) return true;
        return atom == XCB_ATOM_WM_NAME || atom == XCB_ATOM_WM_CLASS;
    }

    void mark(xcb_window_t window) {
        dirty_.insert(window);
        schedule();
    }
    void markAll() {
        all_ = true;
        schedule();
    }
    // One reading per burst of events, once the event loop has handled the burst.
    void schedule() {
        cache_.unsettle();
        if (!timer_->isActive()) timer_->start(0);
    }

    void refresh() {
        if (!conn_ || conn_->broken()) {
            readable_ = false;
            windows_.clear();
            stacking_.clear();
            icons_.clear();
            all_ = order_ = activeChanged_ = supportedChanged_ = false;
            dirty_.clear();
            return publish();
        }
        if (displaysChanged_) {
            displaysChanged_ = false;
            displays_ = scanDisplays(*conn_);
        }
        if (std::exchange(supportedChanged_, false)) readSupported();
        if (std::exchange(activeChanged_, false)) readActive();
        if (all_) {
            readAll();
        } else {
            readDirty();
            if (order_) restack();
        }
        all_ = order_ = false;
        dirty_.clear();
        readNewIcons();
        // Events that arrived while we waited for replies belong to this burst.
        while (xcb_generic_event_t* e = xcb_poll_for_queued_event(conn_->xcb())) {
            if (e->response_type != 0) handle(e);
            std::free(e);
        }
        if (all_ || order_ || !dirty_.empty() || displaysChanged_) return; // another reading is scheduled
        publish();
    }

    void readAll() {
        Scan scan = scanWindows(*conn_, {.offScreen = true, .unmanaged = true});
        readable_ = scan.complete;
        if (!readable_) return;
        windows_ = std::move(scan.windows);
        stacking_ = std::move(scan.stacking);
        managerLists_ = scan.managerLists;
        if (scan.active) active_ = scan.active;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        std::set<xcb_window_t> listed;
        for (const RawWindow& w : windows_) {
            listed.insert(w.window);
            if (!followed_.count(w.window))
                xcb_change_window_attributes(conn_->xcb(), w.window, XCB_CW_EVENT_MASK, &mask);
        }
        followed_ = std::move(listed);
        xcb_flush(conn_->xcb());
    }

    // Re-reads the changed windows in place; one the server no longer knows is gone.
    void readDirty() {
        if (dirty_.empty()) return;
        const Scan scan = scanWindows(*conn_, {.offScreen = true, .only = {dirty_.begin(), dirty_.end()}});
        if (!scan.complete) {
            readable_ = false;
            return;
        }
        std::map<xcb_window_t, const RawWindow*> fresh;
        for (const RawWindow& w : scan.windows)
            fresh[w.window] = &w;
        std::erase_if(windows_, [&](RawWindow& w) {
            if (!dirty_.count(w.window)) return false;
            const auto it = fresh.find(w.window);
            if (it == fresh.end()) {
                followed_.erase(w.window);
                return true;
            }
            w = *it->second;
            return false;
        });
    }

    // Sorts by the current stacking of the top-levels, topmost first.
    void restack() {
        stacking_ = rootChildren(*conn_);
        std::map<xcb_window_t, long> index;
        for (std::size_t i = 0; i < stacking_.size(); ++i)
            index[stacking_[i]] = long(i);
        auto rank = [&](const RawWindow& w) {
            const auto it = index.find(w.topLevel);
            return it == index.end() ? -1L : it->second;
        };
        std::stable_sort(windows_.begin(), windows_.end(),
                         [&](const RawWindow& a, const RawWindow& b) { return rank(a) > rank(b); });
    }

    // The last window named active; the manager names none for a moment on every switch.
    void readActive() {
        const auto p =
            conn_->readProperty(conn_->requestProperty(conn_->root(), conn_->atom(Atom::NetActiveWindow), 4));
        const auto values = p ? p->cardinals() : std::vector<std::uint32_t>{};
        if (!values.empty() && values.front()) active_ = values.front();
    }

    void readSupported() {
        const auto p = conn_->readProperty(
            conn_->requestProperty(conn_->root(), conn_->atom(Atom::NetSupported), 16 * 1024));
        supports_.reset();
        if (!p) return;
        const auto atoms = p->cardinals();
        supports_.emplace(atoms.begin(), atoms.end());
    }

    // Icons are read once per process, for the clients of processes not seen before.
    void readNewIcons() {
        const qint64 own = QCoreApplication::applicationPid();
        std::set<qint64> present;
        std::vector<std::pair<qint64, xcb_window_t>> wanted;
        for (const RawWindow& w : windows_) {
            if (w.pid <= 0 || w.pid == own || !(w.managed || !managerLists_)) continue;
            if (present.insert(w.pid).second && !icons_.count(w.pid)) wanted.emplace_back(w.pid, w.window);
        }
        std::erase_if(icons_, [&](const auto& entry) { return !present.count(entry.first); });
        if (wanted.empty()) return;
        std::vector<xcb_window_t> windows;
        for (const auto& [pid, window] : wanted)
            windows.push_back(window);
        const std::vector<QImage> images = readIcons(*conn_, windows);
        for (std::size_t i = 0; i < wanted.size(); ++i)
            icons_[wanted[i].first] = images[i];
    }

    // The compositing manager owns a selection named after the screen.
    void watchCompositor() {
        xcb_connection_t* x = conn_->xcb();
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(conn_->screenNumber());
        const auto atom = VX_REPLY(xcb_intern_atom, x, xcb_intern_atom(x, 0, name.size(), name.constData()));
        if (!atom) return;
        compositorSelection_ = atom->atom;
        if (conn_->extensions().xfixes)
            xcb_xfixes_select_selection_input(x, conn_->root(), compositorSelection_,
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                                  XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        else
            compositorPoll_->start(kCompositorPollMs);
        readCompositor();
    }

    // True when it changed.
    bool readCompositor() {
        if (!conn_ || !compositorSelection_) return false;
        xcb_connection_t* x = conn_->xcb();
        const auto owner =
            VX_REPLY(xcb_get_selection_owner, x, xcb_get_selection_owner(x, compositorSelection_));
        return std::exchange(compositing_, owner && owner->owner != XCB_NONE) != compositing_;
    }

    // Settled unless another reading is already scheduled.
    void publish() {
        cache_.publish(Snapshot{windows_, readable_, displays_, managerLists_, active_, stacking_, supports_,
                                compositing_, icons_},
                       !timer_->isActive());
    }

    X11WindowCache& cache_;
    QTimer* timer_;
    QTimer* compositorPoll_;
    std::unique_ptr<X11Connection> conn_;
    std::vector<RawWindow> windows_; // front to back
    std::set<xcb_window_t> followed_;
    std::set<xcb_window_t> dirty_;
    std::vector<RawDisplay> displays_;
    std::vector<xcb_window_t> stacking_;
    std::optional<std::set<xcb_atom_t>> supports_;
    std::map<qint64, QImage> icons_;
    xcb_window_t active_ = XCB_NONE;
    xcb_atom_t compositorSelection_ = XCB_NONE;
    bool compositing_ = false;
    bool managerLists_ = false;
    bool displaysChanged_ = true;
    bool supportedChanged_ = true;
    bool activeChanged_ = false;
    bool all_ = true;
    bool order_ = false;
    bool readable_ = false;
};

X11WindowCache::X11WindowCache() : thread_(QStringLiteral("velantrix.windows"), *this) {}

X11WindowCache::~X11WindowCache() = default;

// The first reading takes a few milliseconds and starts with the cache, early at start-up, so it
// is usually there before anyone asks. Waited for once at most: a server that does not answer
// leaves the list empty, not every reader waiting.
void X11WindowCache::awaitFirstReading() const {
    std::call_once(firstAwaited_, [this] {
        std::unique_lock lock(mutex_);
        published_.wait_for(lock, kFirstReadingWait, [this] { return snapshot_ != nullptr; });
    });
}

std::shared_ptr<const X11WindowCache::Snapshot> X11WindowCache::snapshot() const {
    awaitFirstReading();
    std::lock_guard lock(mutex_);
    return snapshot_ ? snapshot_ : std::make_shared<const Snapshot>();
}

std::shared_ptr<const X11WindowCache::Snapshot> X11WindowCache::first() const {
    awaitFirstReading();
    std::lock_guard lock(mutex_);
    return first_ ? first_ : std::make_shared<const Snapshot>();
}

void X11WindowCache::subscribe(Published published) {
    std::lock_guard lock(mutex_);
    subscribers_.push_back(std::move(published));
}

void X11WindowCache::publish(Snapshot snapshot, bool settled) {
    auto shared = std::make_shared<const Snapshot>(std::move(snapshot));
    std::vector<Published> subscribers;
    {
        std::lock_guard lock(mutex_);
        snapshot_ = shared;
        if (!first_) first_ = shared;
        settled_ = settled;
        subscribers = subscribers_;
    }
    published_.notify_all();
    for (const Published& p : subscribers)
        p(shared);
}

} // namespace vx::x11
