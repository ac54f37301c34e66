#pragma once
#include "platform/AudioInput.h"

#include <pulse/pulseaudio.h>

namespace vx {

// One connection to the sound server with an event thread of its own. Stream and context
// callbacks run on that thread; other threads hold the lock while they touch the connection.
class PulseConnection {
public:
    // Connects or throws AudioInputError (NoServer). `server` empty: the session's own server.
    PulseConnection(const QString& server, const char* clientName);
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    pa_context* context() const { return context_; }
    pa_threaded_mainloop* loop() const { return loop_; }
    bool inLoopThread() const { return pa_threaded_mainloop_in_thread(loop_) != 0; }

    // Holds the connection's lock unless already on its event thread.
    class Lock {
    public:
        explicit Lock(const PulseConnection& c) : loop_(c.inLoopThread() ? nullptr : c.loop_) {
            if (loop_) pa_threaded_mainloop_lock(loop_);
        }
        ~Lock() {
            if (loop_) pa_threaded_mainloop_unlock(loop_);
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        pa_threaded_mainloop* loop_;
    };

    // Waits, with the lock held and off the event thread, until `op` is done.
    void wait(pa_operation* op) const;
    // Wakes a wait(); for callbacks of operations.
    void signal() const { pa_threaded_mainloop_signal(loop_, 0); }

    // The server's last error as text.
    QString lastError() const;

    // Runs on the event thread when the connection broke after it was up.
    std::function<void()> onLost;

private:
    static void stateChanged(pa_context* context, void* self);
    bool ready_ = false;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
};

// What the server reports about a record stream that did not come up.
AudioInputError streamError(const PulseConnection& connection, const QString& what);

} // namespace vx
