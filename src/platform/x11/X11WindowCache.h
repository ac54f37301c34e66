#pragma once
// The window list kept in memory. A thread of its own watches the server's events (the root's
// client list and stacking, map, configure and destroy of its children, and each listed window's
// properties, configuration and destruction, and the displays) and re-reads only what changed, so
// readers on the main thread never wait for the server.
#include "platform/x11/X11WindowScan.h"

#include <QThread>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace vx::x11 {

class X11WindowCache {
public:
    struct Snapshot {
        // Front to back: managed windows on and off screen, and mapped unmanaged ones.
        std::vector<RawWindow> windows;
        bool readable = false; // the list could be read
        // The displays in X pixels, re-read when the server announces a change of them.
        std::vector<RawDisplay> displays;
    };

    // Starts watching and waits (briefly) for the first reading of the list.
    X11WindowCache();
    ~X11WindowCache();
    X11WindowCache(const X11WindowCache&) = delete;
    X11WindowCache& operator=(const X11WindowCache&) = delete;

    // Any thread.
    std::shared_ptr<const Snapshot> snapshot() const;
    // Whether every change announced so far is in the snapshot; until then a window missing from
    // it may just be new.
    bool settled() const { return settled_; }

private:
    class Watcher;
    void publish(Snapshot snapshot, bool settled);
    void unsettle() { settled_ = false; }

    mutable std::mutex mutex_;
    std::condition_variable published_;
    std::shared_ptr<const Snapshot> snapshot_;
    std::atomic<bool> settled_{false};
    QThread thread_;
    Watcher* watcher_ = nullptr; // lives on thread_
};

} // namespace vx::x11
