#pragma once
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

// A one-slot hand-over of values (frames) from any thread to the thread of a receiving QObject,
// where only the newest value matters.
//
// - put() stores a value in the slot, replacing (and so releasing at once) one that was not yet
//   taken: a busy receiver never makes values queue up, so memory stays bounded by one value in
//   the slot plus what the receiver holds.
// - The first put() into an empty slot posts one wake-up to the receiver's thread; later puts
//   before that wake-up runs only replace the value. So a burst costs one wake-up, and the
//   receiver's `deliver` sees the newest value of the burst.
// - Producers hold a Sender, which may outlive the mailbox: once the mailbox is destroyed or
//   closed, puts are dropped and nothing more is delivered. Destroy the mailbox on the receiver's
//   thread before the receiver goes (a member of the receiver does that).
//
// Used by the capture path (capture thread to the stage's main thread); the camera and the
// recorder hand their frames over the same way.
template <class T> class Mailbox {
    struct State {
        QMutex mutex;
        std::optional<T> slot;
        QObject* receiver = nullptr; // null once closed
        bool wakePending = false;
        quint64 wakeUps = 0;
        quint64 replaced = 0;
        std::function<void(T)> deliver; // receiver's thread only
    };

public:
    class Sender {
    public:
        Sender() = default;
        // Any thread.
        void put(T value) const {
            const auto s = state_.lock();
            if (!s) return;
            std::optional<T> dropped; // released outside the lock
            QMutexLocker lock(&s->mutex);
            if (!s->receiver) return;
            if (s->slot) {
                dropped = std::move(s->slot);
                ++s->replaced;
            }
            s->slot = std::move(value);
            if (s->wakePending) return;
            s->wakePending = true;
            ++s->wakeUps;
            // Posted under the lock: close() takes it too, so the receiver is alive here.
            std::weak_ptr<State> weak = s;
            QMetaObject::invokeMethod(
                s->receiver, [weak] { Mailbox::wake(weak); }, Qt::QueuedConnection);
        }

    private:
        friend class Mailbox;
        explicit Sender(std::weak_ptr<State> state) : state_(std::move(state)) {}
        std::weak_ptr<State> state_;
    };

    Mailbox(QObject* receiver, std::function<void(T)> deliver) : state_(std::make_shared<State>()) {
        state_->receiver = receiver;
        state_->deliver = std::move(deliver);
    }
    ~Mailbox() { close(); }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    Sender sender() const { return Sender(state_); }
    void put(T value) const { sender().put(std::move(value)); }

    // Drops a value not yet delivered; a wake-up already posted then delivers nothing.
    void clear() {
        std::optional<T> dropped;
        QMutexLocker lock(&state_->mutex);
        dropped = std::move(state_->slot);
        state_->slot.reset();
    }
    // Nothing more is taken or delivered. Receiver's thread.
    void close() {
        std::optional<T> dropped;
        {
            QMutexLocker lock(&state_->mutex);
            state_->receiver = nullptr;
            dropped = std::move(state_->slot);
            state_->slot.reset();
        }
        state_->deliver = nullptr;
    }

    // How many wake-ups were posted, and how many values were replaced before delivery.
    quint64 wakeUps() const {
        QMutexLocker lock(&state_->mutex);
        return state_->wakeUps;
    }
    quint64 replaced() const {
        QMutexLocker lock(&state_->mutex);
        return state_->replaced;
    }

private:
    static void wake(const std::weak_ptr<State>& weak) {
        const auto s = weak.lock();
        if (!s) return;
        std::optional<T> value;
        {
            QMutexLocker lock(&s->mutex);
            s->wakePending = false;
            value = std::move(s->slot);
            s->slot.reset();
        }
        if (value && s->deliver) {
            const auto deliver = s->deliver; // it may close the mailbox
            deliver(std::move(*value));
        }
    }

    std::shared_ptr<State> state_;
};

} // namespace vx
