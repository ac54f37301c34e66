#include "platform/x11/X11Hotkeys.h"
#include "base/LogCategories.h"

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11ModifierMap.h"
#include "platform/KeyPositions.h"
#include "base/TraceLog.h"

#include <algorithm>
#include <vector>
// xkb.h names a member `explicit`.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

namespace vx {

namespace {
constexpr std::uint8_t kBadAccess = 10;
}

struct X11Hotkeys::Impl {
    struct Grab {
        HotkeyCombo combo;
        xcb_keycode_t keycode;
        std::uint16_t mask;
    };
    X11Hotkeys* owner;
    std::unique_ptr<x11::X11Connection> x = x11::X11Connection::open();
    X11ModifierMap mods;
    std::vector<Grab> grabs;
    std::set<xcb_keycode_t> down; // keys of a grab that are held
    bool detectableRepeat = false;

    explicit Impl(X11Hotkeys* o) : owner(o) {
        if (!x) return;
        xcb_connection_t* c = x->xcb();
        mods = X11ModifierMap::read(c);
        auto use = VX_REPLY(xcb_xkb_use_extension, c, xcb_xkb_use_extension(c, 1, 0));
        if (use && use->supported) {
            const std::uint32_t flag = XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT;
            auto r = VX_REPLY(xcb_xkb_per_client_flags, c,
                              xcb_xkb_per_client_flags(c, XCB_XKB_ID_USE_CORE_KBD, flag, flag, 0, 0, 0));
            detectableRepeat = r && (r->value & flag);
        }
        if (!detectableRepeat)
            qCWarning(lcKeys).noquote() << QStringLiteral(
                "Velantrix: the X server cannot report held keys; a held shortcut may repeat");
        x->watch([this](xcb_generic_event_t* ev) { handle(ev); });
    }

    // Grabs every lock variant; on any error releases the variants that succeeded.
    GrabResult grabVariants(xcb_keycode_t keycode, std::uint16_t mask) {
        const auto variants = mods.lockVariants();
        std::vector<xcb_void_cookie_t> cookies;
        for (std::uint16_t lock : variants)
            cookies.push_back(xcb_grab_key_checked(x->xcb(), 1, x->root(), mask | lock, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        GrabResult result = GrabResult::grabbed;
        std::vector<std::uint16_t> held;
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            if (xcb_generic_error_t* e = xcb_request_check(x->xcb(), cookies[i])) {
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

    void ungrabVariants(xcb_keycode_t keycode, std::uint16_t mask,
                        const std::vector<std::uint16_t>& variants) {
        for (std::uint16_t lock : variants)
            xcb_ungrab_key(x->xcb(), keycode, x->root(), mask | lock);
        xcb_flush(x->xcb());
    }

    void handle(const xcb_generic_event_t* ev) {
        switch (ev->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* e = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            for (const Grab& g : grabs) {
                if (g.keycode != e->detail || (e->state & mods.shortcutMask()) != g.mask) continue;
                if (down.insert(e->detail).second) Q_EMIT owner->pressed(g.combo); // else a repeat
                return;
            }
            break;
        }
        case XCB_KEY_RELEASE:
            down.erase(reinterpret_cast<const xcb_key_release_event_t*>(ev)->detail);
            break;
        case XCB_MAPPING_NOTIFY:
            remap();
            break;
        default:
            break;
        }
    }

    // The keyboard mapping changed, perhaps the modifier masks: grab again.
    void remap() {
        const auto previous = std::move(grabs);
        grabs.clear();
        for (const Grab& g : previous)
            ungrabVariants(g.keycode, g.mask, mods.lockVariants());
        mods = X11ModifierMap::read(x->xcb());
        for (const Grab& g : previous)
            owner->grab(g.combo);
    }
};

X11Hotkeys::X11Hotkeys() : d(std::make_unique<Impl>(this)) {}

X11Hotkeys::~X11Hotkeys() {
    ungrabAll();
}

bool X11Hotkeys::detectsRepeat() const {
    return d->detectableRepeat;
}

GrabResult X11Hotkeys::grab(HotkeyCombo combo) {
    if (!d->x || d->x->broken()) return GrabResult::unavailable;
    const xcb_setup_t* setup = xcb_get_setup(d->x->xcb());
    const auto keycode = KeyPositions::xKeycode(combo.keyCode);
    if (!keycode || (combo.modifiers & ~ModifierBit::all) || *keycode < setup->min_keycode ||
        *keycode > setup->max_keycode)
        return GrabResult::unknownKey;
    const auto key = xcb_keycode_t(*keycode);
    const std::uint16_t mask = d->mods.maskFor(combo.modifiers);
    const bool already = std::any_of(d->grabs.begin(), d->grabs.end(),
                                     [&](const Impl::Grab& g) { return g.keycode == key && g.mask == mask; });
    if (already) return GrabResult::grabbed;
    const GrabResult result = d->grabVariants(key, mask);
    if (result == GrabResult::grabbed) d->grabs.push_back({combo, key, mask});
    d->x->dispatchQueued();
    return result;
}

void X11Hotkeys::ungrabAll() {
    if (!d->x) return;
    for (const Impl::Grab& g : d->grabs)
        d->ungrabVariants(g.keycode, g.mask, d->mods.lockVariants());
    d->grabs.clear();
    d->down.clear();
}

} // namespace vx
