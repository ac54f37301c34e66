#pragma once
#include <QWindow>
#include <cstdint>
#include <functional>

namespace vx {

// What the desktop offers the presenter-only overlay windows. The Linux platform fills these in;
// unset, windows count as translucent and stacking falls back to raising.
struct OverlaySupport {
    // Whether windows can be translucent: a compositing manager runs.
    std::function<bool()> translucent;
    // Puts our unmanaged window directly above another window without activating anything;
    // false when that window is gone.
    std::function<bool(WId ours, std::uint32_t other)> orderAbove;

    static OverlaySupport& instance();
};

} // namespace vx
