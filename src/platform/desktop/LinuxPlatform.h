#pragma once
#include "platform/Platform.h"

namespace vx {

// The real services of a Linux desktop session.
Platform makeLinuxPlatform();

// The program's folders: its media folder and its installed (or source-tree) resources.
std::shared_ptr<AppPaths> makeLinuxAppPaths();

} // namespace vx
