#pragma once
#include "platform/PointerMonitor.h"

#include <memory>

namespace vx {

// The pointer on $DISPLAY. Presses and moves come from XInput2 raw events on the root window, so
// every application keeps its input; the query is one QueryPointer on the root.
class X11PointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    X11PointerMonitor();
    ~X11PointerMonitor() override;
    bool start() override;
    void stop() override;
    bool isRunning() const override;
    std::optional<PointerState> query() override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
