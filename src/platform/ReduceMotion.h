#pragma once

namespace vx {

// The desktop's "reduce motion" accessibility preference: when on, the stage replaces its
// movements with short fades. Read each time a movement is about to start.
class ReduceMotion {
public:
    virtual ~ReduceMotion() = default;
    virtual bool isOn() const = 0;
};

} // namespace vx
