#pragma once
#include "platform/ReduceMotion.h"

namespace vx {

// A preference the test sets.
class SimReduceMotion final : public ReduceMotion {
public:
    bool isOn() const override { return on_; }
    void setOn(bool on) { on_ = on; }

private:
    bool on_ = false;
};

} // namespace vx
