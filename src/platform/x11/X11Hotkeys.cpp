#include "platform/x11/X11Hotkeys.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"
#include "platform/x11/X11Thread.h"
#include "platform/KeyPositions.h"
#include "base/Lifetime.h"
#include "base/TraceLog.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <set>
#include <utility>
#include <vector>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vx {

namespace {

constexpr std::uint8_t kBadAccess = 10;
// Shorter than any release and new press of a key by hand.
constexpr int kUpCheckMs = 20;

// On a thread of its own: the connection, the grabs and the key events.
class HotkeyWatcher final : public QObject {
public:
    HotkeyWatcher(GlobalHotkeys* owner, std::atomic<bool>& detectableRepeat)
        : owner_(owner), detectableRepeat_(detectableRepeat) {}

    void start() {
        conn_ = x11::X11Connection::open();
        if (!conn_) return;
        xcb_connection_t* c = conn_->xcb();
        mods_ = X11ModifierMap::read(c);
        auto use = VX_REPLY(xcb_xkb_use_extension, c, xcb_xkb_use_extension(c, 1, 0));
        bool detectable = false;
        if (use && use->supported) {
            const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            auto r = VX_REPLY(xcb_xkb_per_client_flags, c,
                              xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0));
            detectable = r && (r->value & flag);
        }
        detectableRepeat_ = detectable;
        if (!detectable)
            qCWarning(lcKeys).noquote() << QStringLiteral(
                "Velantrix: the X server cannot report held keys; a held shortcut may repeat");
        conn_->watch([this](xcb_generic_event_t* ev) { handle(ev); });
        upCheck_ = new QTimer(this);
        upCheck_->setInterval(kUpCheckMs);
        connect(upCheck_, &QTimer::timeout, this, &HotkeyWatcher::checkUp);
    }

    void stop() {
        ungrabAll();
        conn_.reset();
    }

    GrabResult grab(HotkeyCombo combo) {
        if (!conn_ || conn_->broken()) return GrabResult::unavailable;
        const xcb_setup_t* setup = xcb_get_setup(conn_->xcb());
        const auto keycode = KeyPositions::xKeycode(combo.keyCode);
        if (!keycode || (combo.modifiers & ~ModifierBit::all) || *keycode < setup->min_keycode ||
            *keycode > setup->max_keycode)
            return GrabResult::unknownKey;
        const auto key = xcb_keycode_t(*keycode);
        const std::uint16_t mask = mods_.maskFor(combo.modifiers);
        const bool already = std::any_of(grabs_.begin(), grabs_.end(),
                                         [&](const Grab& g) { return g.keycode == key && g.mask == mask; });
        if (already) return GrabResult::grabbed;
        xcb_connection_t* c = conn_->xcb();
        const auto variants = mods_.lockVariants();
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t lock : variants)
            cookies.push_back(xcb_grab_key_checked(c, 1, conn_->root(), mask | lock, key, XCB_GRAB_MODE_ASYNC,
                                                   XCB_GRAB_MODE_ASYNC));
        // Asked right behind the grab, so the answer tells which keys were down as it was taken.
        const xcb_query_keymap_cookie_t keymap = xcb_query_keymap(c);
        const GrabResult result = checkGrabs(key, mask, variants, cookies);
        const auto keys = VX_REPLY(xcb_query_keymap, c, keymap);
        // Key events that came with the answers count in their place: those from before the grab
        // as before it (a release of an earlier hold among them), the grab's own after it.
        conn_->dispatchQueuedAround(cookies.front().sequence, [&] {
            if (result != GrabResult::grabbed) return;
            grabs_.push_back({combo, key, mask});
            // A key held as the grab is taken (the press that asked for it, say) sends its
            // auto-repeats here from now on: they are not a press until the key is let go.
            if (isDown(keys, key)) {
                down_.insert(key);
                heldAtGrab_.insert(key);
                upCheck_->start();
            }
        });
        return result;
    }

    void ungrabAll() {
        if (!conn_) return;
        for (const Grab& g : grabs_)
            ungrabVariants(g.keycode, g.mask, mods_.lockVariants());
        grabs_.clear();
        down_.clear();
        heldAtGrab_.clear();
        if (upCheck_) upCheck_->stop();
    }

private:
    struct Grab {
        HotkeyCombo combo;
        xcb_keycode_t keycode;
        std::uint16_t mask;
    };

    // The release of a key that was down before its grab reaches the focused window, not this
    // connection (unless a repeat made the grab active): the keyboard is asked until it is up. The
    // events read with the answer are handled with it: a release left in the queue would let go of
    // the key at its next grab, and that hold's first repeat would count as a press.
    void checkUp() {
        const xcb_query_keymap_cookie_t keymap = xcb_query_keymap(conn_->xcb());
        const auto keys = VX_REPLY(xcb_query_keymap, conn_->xcb(), keymap);
        conn_->dispatchQueuedAround(keymap.sequence, [&] {
            for (auto it = heldAtGrab_.begin(); it != heldAtGrab_.end();) {
                if (isDown(keys, *it)) {
                    ++it;
                    continue;
                }
                down_.erase(*it);
                it = heldAtGrab_.erase(it);
            }
            if (heldAtGrab_.empty()) upCheck_->stop();
        });
    }

    static bool isDown(const x11::Reply<xcb_query_keymap_reply_t>& keys, xcb_keycode_t keycode) {
        return keys && (keys->keys[keycode / 8] & (1u << (keycode % 8)));
    }

    // The answers to the grabs of every lock variant; on any error releases the variants that
    // succeeded.
    GrabResult checkGrabs(xcb_keycode_t keycode, std::uint16_t mask,
                          const std::vector<std::uint16_t>& variants,
                          const std::vector<xcb_void_cookie_t>& cookies) {
        GrabResult result = GrabResult::grabbed;
        std::vector<std::uint16_t> held;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            if (xcb_generic_error_t* e = xcb_request_check(conn_->xcb(), cookies[i])) {
                if (result == GrabResult::grabbed)
                    result = e->error_code == kBadAccess ? GrabResult::heldByAnotherProgram
                                                         : GrabResult::unknownKey;
                std::free(e);
            } else {
                held.push_back(variants[i]);
            }
        }
        if (result != GrabResult::grabbed) ungrabVariants(keycode, mask, held);
        return result;
    }

    void ungrabVariants(xcb_keycode_t keycode, std::uint16_t mask, const std::vector<std::uint16_t>& variants) {
        for (std::uint16_t lock : variants)
            xcb_ungrab_key(conn_->xcb(), keycode, conn_->root(), mask | lock);
        xcb_flush(conn_->xcb());
    }

    void handle(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            for (const Grab& g : grabs_) {
                if (g.keycode != e->detail || (e->state & mods_.shortcutMask()) != g.mask) continue;
                if (!down_.insert(e->detail).second) return; // a repeat
                QMetaObject::invokeMethod(
                    owner_, [owner = owner_, combo = g.combo] { Q_EMIT owner->pressed(combo); },
                    Qt::QueuedConnection);
                return;
            }
            break;
        }
        case XCB_KEY_RELEASE: {
            const xcb_keycode_t key = reinterpret_cast<const xcb_key_release_event_t*>(ev)->detail;
            down_.erase(key);
            heldAtGrab_.erase(key);
            break;
        }
        case XCB_MAPPING_NOTIFY:
            // From the event loop: grabbing handles the events read with its answers, and must not
            // run inside the handling of one.
            if (!std::exchange(remapPending_, true))
                QMetaObject::invokeMethod(this, &HotkeyWatcher::remap, Qt::QueuedConnection);
            break;
        default:
            break;
        }
    }

    // The keyboard mapping changed, perhaps the modifier masks: grab again.
    void remap() {
        remapPending_ = false;
        if (!conn_) return;
        const auto previous = std::move(grabs_);
        grabs_.clear();
        for (const Grab& g : previous)
            ungrabVariants(g.keycode, g.mask, mods_.lockVariants());
        mods_ = X11ModifierMap::read(conn_->xcb());
        for (const Grab& g : previous)
            grab(g.combo);
        conn_->dispatchQueuedNow(); // what came with the map's answers when nothing was grabbed again
    }

    GlobalHotkeys* owner_;
    std::atomic<bool>& detectableRepeat_;
    std::unique_ptr<x11::X11Connection> conn_;
    X11ModifierMap mods_;
    std::vector<Grab> grabs_;
    std::set<xcb_keycode_t> down_; // keys of a grab that are held
    std::set<xcb_keycode_t> heldAtGrab_; // of those, the ones already down when grabbed
    QTimer* upCheck_ = nullptr;
    bool remapPending_ = false;
};

} // namespace

struct X11Hotkeys::Impl {
    std::atomic<bool> detectableRepeat{false};
    std::unique_ptr<x11::X11Thread<HotkeyWatcher>> thread;
    Lifetime lifetime; // last: ends first
};

X11Hotkeys::X11Hotkeys() : d(std::make_unique<Impl>()) {
    d->thread = std::make_unique<x11::X11Thread<HotkeyWatcher>>(QStringLiteral("velantrix.hotkeys"), this,
                                                                d->detectableRepeat);
}

// The watcher lets go of every grab as it stops.
X11Hotkeys::~X11Hotkeys() {
    d->thread.reset();
}

bool X11Hotkeys::detectsRepeat() const {
    return d->detectableRepeat;
}

void X11Hotkeys::grab(HotkeyCombo combo, GrabAnswer answer) {
    d->thread->post([this, alive = d->lifetime.token(), combo, answer = std::move(answer)](HotkeyWatcher& w) {
        const GrabResult result = w.grab(combo);
        QMetaObject::invokeMethod(
            this,
            [alive, answer, result] {
                if (alive) answer(result);
            },
            Qt::QueuedConnection);
    });
}

void X11Hotkeys::ungrabAll() {
    d->thread->post([](HotkeyWatcher& w) { w.ungrabAll(); });
}

} // namespace vx
