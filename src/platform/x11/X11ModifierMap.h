#pragma once
#include <cstdint>
#include <set>
#include <vector>
#include <xcb/xcb.h>

namespace vx {

// The modifier keys as the server maps them: the mask of each modifier and the keycodes that set it.
struct X11ModifierMap {
    std::uint16_t alt = XCB_MOD_MASK_1;   // Option
    std::uint16_t super = XCB_MOD_MASK_4; // Command
    std::uint16_t numLock = 0;            // 0: no such modifier on this keyboard
    std::uint16_t scrollLock = 0;
    std::set<xcb_keycode_t> shiftKeys, controlKeys, altKeys, superKeys;
    std::set<xcb_keycode_t> allModifierKeys; // every keycode of any modifier, locks included

    // Reads the modifier map and keysyms (at start and after a MappingNotify).
    static X11ModifierMap read(xcb_connection_t* conn);

    // X modifier mask of shortcut modifier bits.
    std::uint16_t maskFor(int modifierBits) const;
    // The masks that tell shortcuts apart (Shift, Control, Alt, Super).
    std::uint16_t shortcutMask() const { return maskFor(0x1B00); }
    // Lock, NumLock and ScrollLock in every combination (the empty one first).
    std::vector<std::uint16_t> lockVariants() const;
    // Shortcut modifier bits of the modifier keys among `down`.
    int bitsForKeys(const std::set<xcb_keycode_t>& down) const;
};

} // namespace vx
