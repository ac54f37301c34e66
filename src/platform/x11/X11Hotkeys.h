#pragma once
#include "platform/GlobalHotkeys.h"

#include <memory>

namespace vx {

// Hot keys as passive key grabs on the root window of $DISPLAY, at the key's position whatever the
// layout. Each grab also covers Lock, NumLock and ScrollLock; a combination another client holds is
// refused. A held key fires once (XKB detectable auto-repeat). The grabs, their checks and the key
// events are handled on a thread of its own with its own connection; answers and presses reach
// the main thread queued.
class X11Hotkeys final : public GlobalHotkeys {
    Q_OBJECT
public:
    X11Hotkeys();
    ~X11Hotkeys() override;
    void grab(HotkeyCombo combo, GrabAnswer answer) override;
    void ungrabAll() override;
    // Whether the server reports auto-repeat without releases, so held keys are told apart. Known
    // once the first grab is answered.
    bool detectsRepeat() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
