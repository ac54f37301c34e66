#pragma once

namespace vx {

// Fills OverlaySupport with the X server's answers; nothing without a display.
void installX11OverlaySupport();

} // namespace vx
