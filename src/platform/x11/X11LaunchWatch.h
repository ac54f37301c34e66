#pragma once
#include "platform/LaunchWatch.h"

#include <memory>

namespace vx {

// New top-level windows of an X11 session, from the root's CreateNotify. Main thread, with its own
// connection; silent without a display.
std::shared_ptr<LaunchWatch> makeX11LaunchWatch();

} // namespace vx
