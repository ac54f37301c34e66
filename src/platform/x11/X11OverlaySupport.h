#pragma once
#include "platform/OverlaySupport.h"

#include <memory>

namespace vx {

namespace x11 {
class X11WindowCache;
}

// Answered from the window list in memory, which knows the stacking and the compositing manager;
// without a display only raising is left.
std::shared_ptr<OverlaySupport> makeX11OverlaySupport(std::shared_ptr<x11::X11WindowCache> cache);

} // namespace vx
