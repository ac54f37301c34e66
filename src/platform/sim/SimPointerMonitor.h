#pragma once
#include "platform/PointerMonitor.h"

namespace vx {

// A scripted pointer: tests place it, hold modifiers, click and move; events reach listeners
// only while running.
class SimPointerMonitor final : public PointerMonitor {
    Q_OBJECT
public:
    bool start() override;
    void stop() override { running_ = false; }
    bool isRunning() const override { return running_; }
    std::optional<PointerState> query() override;

    // --- scripting ---
    void setAccess(bool granted) { access_ = granted; }
    // None makes the pointer unreadable.
    void setState(std::optional<PointerState> state) { state_ = state; }
    void moveTo(QPointF position, int modifiers = 0, bool overOwnWindow = false);
    const std::optional<PointerState>& state() const { return state_; }
    // A left click seen by a running monitor; true when passed on.
    bool click();
    // A move seen by a running monitor (the position does not change); true when passed on.
    bool move();
    int queries() const { return queries_; }

private:
    bool access_ = true;
    bool running_ = false;
    std::optional<PointerState> state_ = PointerState{};
    int queries_ = 0;
};

} // namespace vx
