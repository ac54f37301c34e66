#pragma once
#include "support/DesktopKit.h"

namespace vx::keystest {

using namespace vx::desktoptest;

// An xterm with the focus, for the duration of a test.
class FocusedXterm : public Xterm {
public:
    explicit FocusedXterm(const QString& title, const QStringList& command = {})
        : Xterm(title, Options{.command = command}) {}
};

} // namespace vx::keystest
