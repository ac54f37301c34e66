#pragma once
#include <QWindow>
#include <cstdint>
#include <functional>

namespace vx {

// What the desktop offers the presenter-only overlay windows; one of the platform's services.
// Left empty, windows count as translucent, are never stacked above another window, are not raised
// and stay on their own workspace (a platform without a window server).
struct OverlaySupport {
    // Whether windows can be translucent: a compositing manager runs.
    std::function<bool()> translucent;
    // Puts our unmanaged window directly above another window without activating anything;
    // false when that window is gone.
    std::function<bool(WId ours, std::uint32_t other)> orderAbove;
    // Whether raising a window puts it in front of the others.
    bool raises = false;
    // Asks the window manager to keep our managed window on every workspace, above other windows.
    // Call before each showing: the window manager forgets it when the window is hidden.
    std::function<void(WId ours)> onEveryWorkspace;
};

} // namespace vx
