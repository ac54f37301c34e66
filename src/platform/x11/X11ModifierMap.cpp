#include "platform/x11/X11ModifierMap.h"

#include "platform/KeyPositions.h"

#include <X11/keysym.h>
#include <cstdlib>
#include <xcb/xcb_keysyms.h>

namespace vx {

std::uint16_t X11ModifierMap::maskFor(int bits) const {
    std::uint16_t mask = 0;
    if (bits & ModifierBit::shift) mask |= XCB_MOD_MASK_SHIFT;
    if (bits & ModifierBit::control) mask |= XCB_MOD_MASK_CONTROL;
    if (bits & ModifierBit::option) mask |= alt;
    if (bits & ModifierBit::command) mask |= super;
    return mask;
}

std::vector<std::uint16_t> X11ModifierMap::lockVariants() const {
    std::vector<std::uint16_t> out{0};
    for (std::uint16_t lock : {std::uint16_t(XCB_MOD_MASK_LOCK), numLock, scrollLock}) {
        if (!lock) continue;
        const std::size_t n = out.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!(out[i] & lock)) out.push_back(out[i] | lock);
    }
    return out;
}

int X11ModifierMap::bitsForKeys(const std::set<xcb_keycode_t>& down) const {
    auto any = [&](const std::set<xcb_keycode_t>& keys) {
        for (xcb_keycode_t k : down)
            if (keys.count(k)) return true;
        return false;
    };
    int bits = 0;
    if (any(controlKeys)) bits |= ModifierBit::control;
    if (any(altKeys)) bits |= ModifierBit::option;
    if (any(shiftKeys)) bits |= ModifierBit::shift;
    if (any(superKeys)) bits |= ModifierBit::command;
    return bits;
}

X11ModifierMap X11ModifierMap::read(xcb_connection_t* conn) {
    X11ModifierMap map;
    xcb_key_symbols_t* syms = xcb_key_symbols_alloc(conn);
    auto keycodesOf = [&](std::initializer_list<xcb_keysym_t> keysyms) {
        std::set<xcb_keycode_t> out;
        for (xcb_keysym_t sym : keysyms) {
            xcb_keycode_t* codes = xcb_key_symbols_get_keycode(syms, sym);
            for (xcb_keycode_t* k = codes; k && *k != XCB_NO_SYMBOL; ++k)
                out.insert(*k);
            std::free(codes);
        }
        return out;
    };
    const auto altSyms = keycodesOf({XK_Alt_L, XK_Alt_R});
    const auto superSyms = keycodesOf({XK_Super_L, XK_Super_R});
    const auto numSyms = keycodesOf({XK_Num_Lock});
    const auto scrollSyms = keycodesOf({XK_Scroll_Lock});
    xcb_key_symbols_free(syms);

    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(conn, xcb_get_modifier_mapping(conn), nullptr);
    if (!reply) return map;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perRow = reply->keycodes_per_modifier;
    std::set<xcb_keycode_t> rows[8];
    for (int row = 0; row < 8; ++row)
        for (int i = 0; i < perRow; ++i)
            if (xcb_keycode_t k = codes[row * perRow + i]) {
                rows[row].insert(k);
                map.allModifierKeys.insert(k);
            }
    std::free(reply);

    // The first of Mod1 to Mod5 that holds one of the keys.
    auto maskHolding = [&](const std::set<xcb_keycode_t>& keys) -> std::uint16_t {
        for (int row = 3; row < 8; ++row)
            for (xcb_keycode_t k : keys)
                if (rows[row].count(k)) return std::uint16_t(1u << row);
        return 0;
    };
    auto rowOf = [&](std::uint16_t mask) {
        for (int row = 0; row < 8; ++row)
            if (mask == (1u << row)) return rows[row];
        return std::set<xcb_keycode_t>{};
    };
    if (auto m = maskHolding(altSyms)) map.alt = m;
    if (auto m = maskHolding(superSyms)) map.super = m;
    map.numLock = maskHolding(numSyms);
    map.scrollLock = maskHolding(scrollSyms);
    map.shiftKeys = rows[0];
    map.controlKeys = rows[2];
    map.altKeys = rowOf(map.alt);
    map.superKeys = rowOf(map.super);
    return map;
}

} // namespace vx
