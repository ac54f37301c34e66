#pragma once
#include "platform/ScreenCapture.h"

#include <memory>

namespace vx::x11 {

// A stream with a thread and a server connection of its own.
std::shared_ptr<CaptureStream> makeX11CaptureStream(ContentFilter filter, StreamConfiguration configuration,
                                                    StreamHandlers handlers);

} // namespace vx::x11
