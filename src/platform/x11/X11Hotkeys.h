#pragma once
#include "platform/GlobalHotkeys.h"

#include <memory>

namespace vx {

// Hot keys as passive key grabs on the root window of $DISPLAY, at the key's position whatever the
// layout. Each grab also covers Lock, NumLock and ScrollLock; a combination another client holds is
// refused. A held key fires once (XKB detectable auto-repeat).
class X11Hotkeys final : public GlobalHotkeys {
    Q_OBJECT
public:
    X11Hotkeys();
    ~X11Hotkeys() override;
    GrabResult grab(HotkeyCombo combo) override;
    void ungrabAll() override;
    // Whether the server reports auto-repeat without releases, so held keys are told apart.
    bool detectsRepeat() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
