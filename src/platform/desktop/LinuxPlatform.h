#pragma once
#include "platform/Platform.h"

namespace vx {

// The real services of a Linux desktop session.
Platform makeLinuxPlatform();

} // namespace vx
