#include "platform/sim/SimHotkeys.h"

#include "platform/KeyPositions.h"

#include <algorithm>

namespace vx {

namespace {
bool contains(const std::vector<HotkeyCombo>& list, HotkeyCombo combo) {
    return std::find(list.begin(), list.end(), combo) != list.end();
}
} // namespace

GrabResult SimHotkeys::take(HotkeyCombo combo) {
    if (!available_) return GrabResult::unavailable;
    if (!KeyPositions::byKeyCode(combo.keyCode) || (combo.modifiers & ~ModifierBit::all))
        return GrabResult::unknownKey;
    if (contains(heldElsewhere_, combo)) return GrabResult::heldByAnotherProgram;
    if (!contains(grabbed_, combo)) grabbed_.push_back(combo);
    return GrabResult::grabbed;
}

void SimHotkeys::grab(HotkeyCombo combo, GrabAnswer answer) {
    const GrabResult result = take(combo);
    if (holding_)
        held_.emplace_back(std::move(answer), result);
    else
        answer(result);
}

void SimHotkeys::releaseAnswers() {
    // An answer may ask for more grabs.
    for (auto& [answer, result] : std::exchange(held_, {}))
        answer(result);
}

void SimHotkeys::ungrabAll() {
    grabbed_.clear();
    ++ungrabs_;
}

void SimHotkeys::setHeldByAnotherProgram(HotkeyCombo combo, bool held) {
    std::erase(heldElsewhere_, combo);
    if (held) heldElsewhere_.push_back(combo);
}

bool SimHotkeys::isGrabbed(HotkeyCombo combo) const {
    return contains(grabbed_, combo);
}

bool SimHotkeys::press(HotkeyCombo combo) {
    if (!isGrabbed(combo)) return false;
    Q_EMIT pressed(combo);
    return true;
}

} // namespace vx
