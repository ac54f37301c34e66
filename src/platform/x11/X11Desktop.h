#pragma once
// The real capture service, window list and workspace of an X11 session. No X headers here.
#include "platform/ScreenCapture.h"
#include "platform/WindowList.h"
#include "platform/Workspace.h"

#include <memory>

namespace vx {

struct X11Services {
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<WindowList> windowList;
    std::shared_ptr<Workspace> workspace;
};

// Main thread, with a QGuiApplication. Without an X display the services still exist: the window
// list is empty, the workspace silent, and every capture operation fails with NoDisplay.
X11Services makeX11Services();

} // namespace vx
