#include "platform/KeyPositions.h"

#include <array>

namespace vx {

namespace {

// Key code, evdev code (linux/input-event-codes.h), US name.
constexpr auto kPositions = std::to_array<KeyPosition>({
    {0, 30, "a"},
    {1, 31, "s"},
    {2, 32, "d"},
    {3, 33, "f"},
    {4, 35, "h"},
    {5, 34, "g"},
    {6, 44, "z"},
    {7, 45, "x"},
    {8, 46, "c"},
    {9, 47, "v"},
    {10, 86, "<"},
    {11, 48, "b"},
    {12, 16, "q"},
    {13, 17, "w"},
    {14, 18, "e"},
    {15, 19, "r"},
    {16, 21, "y"},
    {17, 20, "t"},
    {18, 2, "1"},
    {19, 3, "2"},
    {20, 4, "3"},
    {21, 5, "4"},
    {22, 7, "6"},
    {23, 6, "5"},
    {24, 13, "="},
    {25, 10, "9"},
    {26, 8, "7"},
    {27, 12, "-"},
    {28, 9, "8"},
    {29, 11, "0"},
    {30, 27, "]"},
    {31, 24, "o"},
    {32, 22, "u"},
    {33, 26, "["},
    {34, 23, "i"},
    {35, 25, "p"},
    {36, 28, ""},
    {37, 38, "l"},
    {38, 36, "j"},
    {39, 40, "'"},
    {40, 37, "k"},
    {41, 39, ";"},
    {42, 43, "\\"},
    {43, 51, ","},
    {44, 53, "/"},
    {45, 49, "n"},
    {46, 50, "m"},
    {47, 52, "."},
    {48, 15, ""},
    {49, 57, " "},
    {50, 41, "`"},
    {51, 14, ""},
    {53, 1, ""},
    // Modifiers and locks.
    {54, 126, ""},
    {55, 125, ""},
    {56, 42, ""},
    {57, 58, ""},
    {58, 56, ""},
    {59, 29, ""},
    {60, 54, ""},
    {61, 100, ""},
    {62, 97, ""},
    // Keypad.
    {65, 83, "."},
    {67, 55, "*"},
    {69, 78, "+"},
    {71, 69, ""},
    {75, 98, "/"},
    {76, 96, ""},
    {78, 74, "-"},
    {81, 117, "="},
    {82, 82, "0"},
    {83, 79, "1"},
    {84, 80, "2"},
    {85, 81, "3"},
    {86, 75, "4"},
    {87, 76, "5"},
    {88, 77, "6"},
    {89, 71, "7"},
    {91, 72, "8"},
    {92, 73, "9"},
    // Sound keys.
    {72, 115, ""},
    {73, 114, ""},
    {74, 113, ""},
    // Japanese keys.
    {93, 124, ""},
    {94, 89, ""},
    {95, 95, ""},
    {102, 94, ""},
    {104, 92, ""},
    // Function keys.
    {122, 59, ""},
    {120, 60, ""},
    {99, 61, ""},
    {118, 62, ""},
    {96, 63, ""},
    {97, 64, ""},
    {98, 65, ""},
    {100, 66, ""},
    {101, 67, ""},
    {109, 68, ""},
    {103, 87, ""},
    {111, 88, ""},
    {105, 183, ""},
    {107, 184, ""},
    {113, 185, ""},
    {106, 186, ""},
    {64, 187, ""},
    {79, 188, ""},
    {80, 189, ""},
    {90, 190, ""},
    // Navigation.
    {114, 110, ""},
    {115, 102, ""},
    {116, 104, ""},
    {117, 111, ""},
    {119, 107, ""},
    {121, 109, ""},
    {123, 105, ""},
    {124, 106, ""},
    {125, 108, ""},
    {126, 103, ""},
});

} // namespace

std::span<const KeyPosition> KeyPositions::all() {
    return kPositions;
}

const KeyPosition* KeyPositions::byKeyCode(int keyCode) {
    for (const auto& p : kPositions)
        if (p.keyCode == keyCode) return &p;
    return nullptr;
}

const KeyPosition* KeyPositions::byEvdev(int evdev) {
    for (const auto& p : kPositions)
        if (p.evdev == evdev) return &p;
    return nullptr;
}

std::optional<int> KeyPositions::xKeycode(int keyCode) {
    const KeyPosition* p = byKeyCode(keyCode);
    if (!p) return std::nullopt;
    return p->evdev + xKeycodeOffset;
}

std::optional<int> KeyPositions::keyCodeForXKeycode(int xKeycode) {
    const KeyPosition* p = byEvdev(xKeycode - xKeycodeOffset);
    if (!p) return std::nullopt;
    return p->keyCode;
}

} // namespace vx
