#pragma once
#include "platform/KeyNames.h"

#include <memory>

namespace vx {

// Key names from the keymap of the core keyboard of $DISPLAY and its current layout; follows layout
// and keymap changes.
class X11KeyNames final : public KeyNames {
public:
    X11KeyNames();
    ~X11KeyNames() override;
    std::optional<QString> layoutName(int keyCode) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
