#pragma once
#include "AppId.h"
#include "AppPaths.h"
#include "Clock.h"
#include "ColorScheme.h"
#include "ReduceMotion.h"
#include "DefaultsSuites.h"
#include "SerialQueue.h"
#include "ScreenCapture.h"
#include "WindowList.h"
#include "Workspace.h"

#include <functional>
#include <memory>

namespace vx {

// One implementation of each system service. main() builds the Linux bundle; tests and the
// render modes build the sim one.
struct Platform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<DefaultsSuites> defaults;
    std::shared_ptr<AppPaths> paths;
    std::shared_ptr<ColorScheme> colorScheme;
    std::shared_ptr<ReduceMotion> reduceMotion;
    std::function<std::unique_ptr<SerialQueue>(const QString& label)> makeQueue;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<WindowList> windowList;
    std::shared_ptr<Workspace> workspace;
};

} // namespace vx
