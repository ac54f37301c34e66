#pragma once
// The window list kept in memory. A thread of its own watches the server's events (the root's
// client list, stacking, active window and supported hints, map, configure and destroy of its
// children, each listed window's properties, configuration and destruction, the displays and the
// compositing manager's selection) and re-reads only what changed, so readers on the main thread
// never wait for the server.
#include "platform/x11/X11Thread.h"
#include "platform/x11/X11WindowScan.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace vx::x11 {

class X11WindowCache {
public:
    struct Snapshot {
        // Front to back: managed windows on and off screen, and mapped unmanaged ones.
        std::vector<RawWindow> windows;
        bool readable = false; // the list could be read
        // The displays in X pixels, re-read when the server announces a change of them.
        std::vector<RawDisplay> displays;
        // A window manager names the clients; without one every top-level counts as a client.
        bool managerLists = false;
        // The last window the manager called active (it names none for a moment on every switch).
        xcb_window_t active = XCB_NONE;
        std::vector<xcb_window_t> stacking; // the root's children, bottom to top
        // The hints the window manager supports; none without one that says.
        std::optional<std::set<xcb_atom_t>> managerSupports;
        bool compositing = false; // a compositing manager owns its selection
        // `_NET_WM_ICON` of one client window per process, null where it has none.
        std::map<qint64, QImage> icons;

        // The clients: managed windows, or every listed one without a manager.
        bool isClient(const RawWindow& w) const { return w.managed || !managerLists; }
        const RawWindow* find(xcb_window_t window) const;
    };
    using Published = std::function<void(std::shared_ptr<const Snapshot>)>;

    // Starts watching; the first reading of the list is made on the cache's thread meanwhile.
    X11WindowCache();
    ~X11WindowCache();
    X11WindowCache(const X11WindowCache&) = delete;
    X11WindowCache& operator=(const X11WindowCache&) = delete;

    // Any thread but the cache's. The first call waits (briefly) for the first reading if it is not
    // there yet: readers at start-up get the list, not nothing.
    std::shared_ptr<const Snapshot> snapshot() const;
    // The first reading, what was there before anything happened; waits for it as snapshot() does.
    std::shared_ptr<const Snapshot> first() const;
    // Whether every change announced so far is in the snapshot; until then a window missing from
    // it may just be new.
    bool settled() const { return settled_; }
    // Called on the cache's thread with each new snapshot, from now on.
    void subscribe(Published published);
    // The cache's connection, for requests without a reply from any thread (xcb keeps them in
    // order); what it changes lasts as long as the cache. Null without a display. Waits for the
    // first reading as snapshot() does: the connection is open by then.
    X11Connection* requests() const {
        awaitFirstReading();
        return requests_;
    }

private:
    class Watcher;
    void publish(Snapshot snapshot, bool settled);
    void unsettle() { settled_ = false; }
    void awaitFirstReading() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable published_;
    std::shared_ptr<const Snapshot> snapshot_;
    std::shared_ptr<const Snapshot> first_;
    mutable std::once_flag firstAwaited_;
    std::vector<Published> subscribers_;
    std::atomic<bool> settled_{false};
    std::atomic<X11Connection*> requests_{nullptr};
    X11Thread<Watcher> thread_; // last: stopped first
};

} // namespace vx::x11
