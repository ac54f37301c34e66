#pragma once
#include "platform/OverlaySupport.h"

#include <memory>

namespace vx {

// The X server's answers; without a display only raising is left.
std::shared_ptr<OverlaySupport> makeX11OverlaySupport();

} // namespace vx
