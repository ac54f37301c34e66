#pragma once
#include "platform/GlobalHotkeys.h"

#include <vector>

namespace vx {

// Hot keys of a scripted keyboard: tests press combinations and mark some as held by another program.
class SimHotkeys final : public GlobalHotkeys {
    Q_OBJECT
public:
    GrabResult grab(HotkeyCombo combo) override;
    void ungrabAll() override;

    // --- scripting ---
    void setHeldByAnotherProgram(HotkeyCombo combo, bool held = true);
    // Without a keyboard every grab answers `unavailable`.
    void setAvailable(bool available) { available_ = available; }
    // Presses and releases a combination; true when this program held it (then `pressed` was emitted).
    bool press(HotkeyCombo combo);
    bool press(int keyCode, int modifiers) { return press(HotkeyCombo{keyCode, modifiers}); }

    const std::vector<HotkeyCombo>& grabbed() const { return grabbed_; }
    bool isGrabbed(HotkeyCombo combo) const;
    int ungrabCount() const { return ungrabs_; }

private:
    std::vector<HotkeyCombo> grabbed_;
    std::vector<HotkeyCombo> heldElsewhere_;
    bool available_ = true;
    int ungrabs_ = 0;
};

} // namespace vx
