#pragma once
#include <optional>
#include <span>

namespace vx {

// Stored shortcuts name keys by position: the virtual key codes of a US keyboard, whatever the
// layout in use. Modifier bits of the same code space.
namespace ModifierBit {
inline constexpr int command = 0x100; // Super on this desktop
inline constexpr int shift = 0x200;
inline constexpr int option = 0x800; // Alt
inline constexpr int control = 0x1000;
inline constexpr int all = command | shift | option | control;
} // namespace ModifierBit

// A key position and the Linux input (evdev) code of the same physical key.
struct KeyPosition {
    int keyCode;
    int evdev;
    const char* usName; // what a US layout prints on it (plain, unshifted); empty for none
};

// The one table between stored key codes and physical keys. An X server with the usual evdev
// keycodes numbers a key evdev + 8, so grabs and listeners find the same key on every layout.
class KeyPositions {
public:
    static std::span<const KeyPosition> all();
    static const KeyPosition* byKeyCode(int keyCode);
    static const KeyPosition* byEvdev(int evdev);

    static constexpr int xKeycodeOffset = 8;
    static std::optional<int> xKeycode(int keyCode);
    static std::optional<int> keyCodeForXKeycode(int xKeycode);
};

} // namespace vx
