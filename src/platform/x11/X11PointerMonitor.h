#pragma once
#include "platform/PointerMonitor.h"

#include <memory>

namespace vx {

// The pointer on $DISPLAY. A thread of its own listens to XInput2 raw events on the root window (so
// every application keeps its input) and reads the pointer after each burst of moves, presses, key
// changes and windows coming or going; query() hands over the latest reading without asking the
// server.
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
