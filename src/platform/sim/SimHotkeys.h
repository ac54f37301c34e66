#pragma once
#include "platform/GlobalHotkeys.h"

#include <utility>
#include <vector>

namespace vx {

// Hot keys of a scripted keyboard: tests press combinations and mark some as held by another program.
class SimHotkeys final : public GlobalHotkeys {
    Q_OBJECT
public:
    // Answers at once unless answers are held.
    void grab(HotkeyCombo combo, GrabAnswer answer) override;
    void ungrabAll() override;

    // --- scripting ---
    void setHeldByAnotherProgram(HotkeyCombo combo, bool held = true);
    // Without a keyboard every grab answers `unavailable`.
    void setAvailable(bool available) { available_ = available; }
    // Held answers wait for `releaseAnswers`, as a server's answer waits for its round trip; the
    // grabs themselves take effect when asked.
    void holdAnswers(bool hold) { holding_ = hold; }
    std::size_t heldAnswers() const { return held_.size(); }
    void releaseAnswers();
    // Presses and releases a combination; true when this program held it (then `pressed` was emitted).
    bool press(HotkeyCombo combo);
    bool press(int keyCode, int modifiers) { return press(HotkeyCombo{keyCode, modifiers}); }

    const std::vector<HotkeyCombo>& grabbed() const { return grabbed_; }
    bool isGrabbed(HotkeyCombo combo) const;
    int ungrabCount() const { return ungrabs_; }

private:
    GrabResult take(HotkeyCombo combo);
    std::vector<HotkeyCombo> grabbed_;
    std::vector<HotkeyCombo> heldElsewhere_;
    std::vector<std::pair<GrabAnswer, GrabResult>> held_;
    bool holding_ = false;
    bool available_ = true;
    int ungrabs_ = 0;
};

} // namespace vx
