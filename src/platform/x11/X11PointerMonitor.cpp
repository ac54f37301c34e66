#include "platform/x11/X11PointerMonitor.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"
#include "platform/x11/X11Thread.h"
#include "platform/KeyPositions.h"
#include "platform/ScreenMapping.h"
#include "base/LatestSlot.h"
#include "base/TraceLog.h"

#include <QGuiApplication>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <xcb/xinput.h>

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Readings follow the pointer's moves this closely while someone uses them, more loosely otherwise.
constexpr milliseconds kBusyGap(8);
constexpr milliseconds kIdleGap(50);
// A program that warps the pointer moves no device, so no raw event tells: while the readings are
// in use they are also taken this often, or as often as they are asked for when that is less often.
constexpr milliseconds kPollGap(16);
// Someone asked within this long: the readings are in use.
constexpr milliseconds kInUse(1000);

// One read of the pointer.
struct Reading {
    bool readable = false; // false on another screen, or without the server
    PixelPoint position;
    int modifiers = 0;
    bool overOwnWindow = false;
};

// What the main thread and the watcher's thread share.
struct PointerShared {
    LatestSlot<Reading> readings;
    std::atomic<bool> listening{false}; // presses and moves are wanted
    std::atomic<bool> failed{false};    // no connection, or the raw events could not be selected
    x11::OpenedAnswer access;           // XInput 2 on the connection
    std::atomic<bool> movePosted{false};
    std::atomic<Clock::rep> lastAsked{0};
    std::atomic<Clock::rep> askGap{0}; // between the last two asks
    std::mutex ownMutex;
    std::vector<xcb_window_t> own; // our windows that take the pointer

    bool inUse() const { return Clock::now() - Clock::time_point(Clock::duration(lastAsked)) < kInUse; }
    // A reading taken more often than it is asked for is never seen.
    milliseconds pollGap() const {
        const auto asked = std::chrono::duration_cast<milliseconds>(Clock::duration(askGap));
        return std::clamp(asked, kPollGap, kInUse);
    }
};

class PointerWatcher final : public QObject {
public:
    PointerWatcher(PointerShared& shared, PointerMonitor* owner)
        : shared_(shared), owner_(owner), next_(new QTimer(this)), poll_(new QTimer(this)) {
        next_->setSingleShot(true);
        connect(next_, &QTimer::timeout, this, [this] { read(); });
        connect(poll_, &QTimer::timeout, this, [this] { poll(); });
    }

    // Opened here, so the main thread never waits for the server's greeting.
    void start() {
        conn_ = x11::X11Connection::open();
        if (!conn_) {
            shared_.failed = true;
            return shared_.access.tell(false);
        }
        xcb_connection_t* x = conn_->xcb();
        if (conn_->extensions().xinput) opcode_ = conn_->extensions().xinputOpcode;
        const bool raw =
            opcode_ && x11::selectRootInputEvents(*conn_, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                                              XCB_INPUT_XI_EVENT_MASK_RAW_MOTION |
                                                              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS |
                                                              XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE);
        if (!raw) {
            if (opcode_)
                qCWarning(lcPointer).noquote()
                    << QStringLiteral("Velantrix: could not listen to the pointer");
            shared_.failed = true;
        }
        raw_ = raw;
        shared_.access.tell(conn_->extensions().xinput);
        // Windows mapped, moved or restacked under a still pointer change what is under it.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x, conn_->root(), XCB_CW_EVENT_MASK, &mask);
        readButtonMap();
        mods_ = X11ModifierMap::read(x);
        conn_->watch([this](xcb_generic_event_t* ev) { handle(ev); });
        read();
        if (!raw_) poll_->start(kPollGap);
    }

    void stop() {
        next_->stop();
        poll_->stop();
        conn_.reset();
    }

    // Reads soon, at the pace of readings in use.
    void wake() {
        next_->stop();
        schedule();
        if (!poll_->isActive()) poll_->start(shared_.pollGap());
    }

private:
    void handle(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_MAPPING_NOTIFY:
            if (reinterpret_cast<const xcb_mapping_notify_event_t*>(ev)->request == XCB_MAPPING_POINTER)
                readButtonMap();
            else
                mods_ = X11ModifierMap::read(conn_->xcb());
            return schedule();
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
            return schedule();
        case XCB_GE_GENERIC:
            break;
        default:
            return;
        }
        const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(ev);
        if (ge->extension != opcode_) return;
        if (ge->event_type == XCB_INPUT_RAW_BUTTON_PRESS) {
            const auto* raw = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(ev);
            if (logicalButton(raw->detail) == 1 && shared_.listening) {
                QMetaObject::invokeMethod(
                    owner_,
                    [owner = owner_, shared = &shared_] {
                        if (shared->listening) Q_EMIT owner->leftButtonDown();
                    },
                    Qt::QueuedConnection);
            }
        } else if (ge->event_type == XCB_INPUT_RAW_MOTION) {
            moved_ = true;
        }
        schedule();
    }

    // Without raw events the pointer is only ever looked at: slowly while nobody asks.
    void poll() {
        const auto since = Clock::now() - lastRead_;
        if (shared_.inUse()) {
            const milliseconds gap = shared_.pollGap();
            if (poll_->intervalAsDuration() != gap) poll_->start(gap);
            if (since >= gap / 2) read(); // a read of a burst of moves may just have been
        } else if (!raw_) {
            if (poll_->intervalAsDuration() != kPollGap) poll_->start(kPollGap);
            if (since >= kIdleGap) read();
        } else {
            poll_->stop();
        }
    }

    // One reading per burst of events, and no closer to the last than the pace allows.
    void schedule() {
        if (next_->isActive()) return;
        const auto gap = shared_.inUse() ? kBusyGap : kIdleGap;
        const auto since = Clock::now() - lastRead_;
        next_->start(since >= gap ? 0 : int(std::chrono::ceil<milliseconds>(gap - since).count()));
    }

    void read() {
        lastRead_ = Clock::now();
        Reading r;
        if (conn_ && !conn_->broken()) {
            xcb_connection_t* c = conn_->xcb();
            auto p = VX_REPLY(xcb_query_pointer, c, xcb_query_pointer(c, conn_->root()));
            if (p && p->same_screen) {
                r.readable = true;
                r.position = PixelPoint(p->root_x, p->root_y);
                r.modifiers = modifierBits(p->mask);
                r.overOwnWindow = isOwn(p->child);
            }
            // Events read while waiting for the reply would otherwise wait for the next one to arrive.
            conn_->dispatchQueued();
        }
        shared_.readings.put(r);
        // A burst of moves is heard as one, once its reading is there to be taken.
        if (std::exchange(moved_, false) && shared_.listening && !shared_.movePosted.exchange(true)) {
            QMetaObject::invokeMethod(
                owner_,
                [owner = owner_, shared = &shared_] {
                    shared->movePosted = false;
                    if (shared->listening) Q_EMIT owner->moved();
                },
                Qt::QueuedConnection);
        }
    }

    // Raw events carry the physical button; a left-handed mapping makes another one the left.
    void readButtonMap() {
        buttonMap_.clear();
        xcb_connection_t* c = conn_->xcb();
        auto r = VX_REPLY(xcb_get_pointer_mapping, c, xcb_get_pointer_mapping(c));
        if (!r) return;
        const std::uint8_t* map = xcb_get_pointer_mapping_map(r.get());
        buttonMap_.assign(map, map + xcb_get_pointer_mapping_map_length(r.get()));
    }
    std::uint8_t logicalButton(std::uint32_t physical) const {
        if (physical == 0 || physical > buttonMap_.size()) return std::uint8_t(physical);
        return buttonMap_[physical - 1];
    }

    int modifierBits(std::uint16_t mask) const {
        int bits = 0;
        if (mask & XCB_MOD_MASK_SHIFT) bits |= ModifierBit::shift;
        if (mask & XCB_MOD_MASK_CONTROL) bits |= ModifierBit::control;
        if (mods_.alt && (mask & mods_.alt)) bits |= ModifierBit::option;
        if (mods_.super && (mask & mods_.super)) bits |= ModifierBit::command;
        return bits;
    }

    // The child of the root that holds a window: the window itself, or the frame a window manager
    // put around it.
    xcb_window_t topLevelOf(xcb_window_t window) const {
        xcb_connection_t* c = conn_->xcb();
        for (int depth = 0; depth < 8; ++depth) {
            auto r = VX_REPLY(xcb_query_tree, c, xcb_query_tree(c, window));
            if (!r || r->parent == XCB_NONE) return XCB_NONE;
            if (r->parent == r->root) return window;
            window = r->parent;
        }
        return XCB_NONE;
    }

    bool isOwn(xcb_window_t top) {
        std::vector<xcb_window_t> own;
        {
            std::lock_guard lock(shared_.ownMutex);
            own = shared_.own;
        }
        if (top == XCB_NONE || own.empty()) return false;
        auto ours = [&](xcb_window_t w) { return w && std::find(own.begin(), own.end(), w) != own.end(); };
        if (ours(top)) return true;
        if (auto it = topLevels_.find(top); it != topLevels_.end() && (it->second == 0 || ours(it->second)))
            return it->second != 0;
        // A top level not seen yet (or one of ours moved into a new frame): find where each of our
        // windows sits now. Only when the pointer enters a window the map does not know.
        if (topLevels_.size() > 256) topLevels_.clear();
        topLevels_[top] = 0;
        for (xcb_window_t w : own)
            if (xcb_window_t t = topLevelOf(w); t != XCB_NONE) topLevels_[t] = w;
        return topLevels_[top] != 0;
    }

    std::unique_ptr<x11::X11Connection> conn_;
    PointerShared& shared_;
    PointerMonitor* owner_; // main thread: only posted to
    QTimer* next_;          // the next reading
    QTimer* poll_;          // while in use, or without raw events
    X11ModifierMap mods_;
    std::vector<std::uint8_t> buttonMap_; // physical button (index + 1) to logical button
    std::uint8_t opcode_ = 0;             // XInputExtension's major opcode; 0 without XInput 2
    bool raw_ = false;                    // raw events arrive
    bool moved_ = false;
    Clock::time_point lastRead_;
    // Top-level windows (children of the root) seen under the pointer: which of our windows each
    // one holds, 0 for none. A window manager's frame keeps its client for life, and the server
    // hands out new ids for new frames, so entries stay true; the map is emptied when it grows.
    std::unordered_map<xcb_window_t, xcb_window_t> topLevels_;
};

// Our windows that take the pointer, by X id. Overlays let it through and are left out.
std::vector<xcb_window_t> ownWindows() {
    std::vector<xcb_window_t> out;
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle() && w->isVisible() && !(w->flags() & Qt::WindowTransparentForInput))
            out.push_back(xcb_window_t(w->winId()));
    return out;
}

} // namespace

struct X11PointerMonitor::Impl {
    bool running = false;
    PointerShared shared;
    std::vector<xcb_window_t> own; // what the watcher was last told
    std::optional<Reading> last;
    std::unique_ptr<x11::X11Thread<PointerWatcher>> thread; // last: stopped first
};

X11PointerMonitor::X11PointerMonitor() : d(std::make_unique<Impl>()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    d->thread = std::make_unique<x11::X11Thread<PointerWatcher>>(QStringLiteral("velantrix.pointer"),
                                                                 d->shared, this);
}

X11PointerMonitor::~X11PointerMonitor() {
    stop();
    d->thread.reset();
}

bool X11PointerMonitor::isRunning() const {
    return d->running;
}

bool X11PointerMonitor::start() {
    if (d->running) return true;
    if (!d->thread || !d->shared.access.get() || d->shared.failed) return false;
    d->running = true;
    d->shared.listening = true;
    return true;
}

void X11PointerMonitor::stop() {
    d->running = false;
    d->shared.listening = false;
}

std::optional<PointerState> X11PointerMonitor::query() {
    if (!d->thread) return std::nullopt;
    PointerShared& s = d->shared;
    const bool waking = !s.inUse();
    const Clock::rep now = Clock::now().time_since_epoch().count();
    s.askGap = waking ? 0 : now - s.lastAsked;
    s.lastAsked = now;
    std::vector<xcb_window_t> own = ownWindows();
    const bool ownChanged = own != d->own;
    if (ownChanged) {
        std::lock_guard lock(s.ownMutex);
        s.own = own;
        d->own = std::move(own);
    }
    if (ownChanged || waking) d->thread->post([](PointerWatcher& w) { w.wake(); });
    if (auto reading = s.readings.take()) d->last = *reading;
    if (!d->last || !d->last->readable) return std::nullopt;
    PointerState state;
    state.position = ScreenMapping::current().toPoints(d->last->position).qt();
    state.modifiers = d->last->modifiers;
    state.overOwnWindow = d->last->overOwnWindow;
    return state;
}

} // namespace vx
