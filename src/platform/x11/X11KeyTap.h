#pragma once
#include "platform/KeyTap.h"

#include <cstdint>
#include <memory>

namespace vx {

// Every key press on $DISPLAY through XInput2 raw events on the root window: other applications
// keep their input. Raw events carry no modifier state, so the tap follows the modifier keys itself.
class X11KeyTap final : public KeyTap {
    Q_OBJECT
public:
    X11KeyTap();
    ~X11KeyTap() override;
    // XInput 2 is present.
    bool hasAccess() const override;
    bool start() override;
    void stop() override;
    bool isRunning() const override;

private:
    // The server refused the raw events asked for by start number `start`.
    void refusedStart(std::uint64_t start);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vx
