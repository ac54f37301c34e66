#pragma once
#include "AppId.h"
#include "AppPaths.h"
#include "AudioInput.h"
#include "AudioOutput.h"
#include "Clock.h"
#include "ColorScheme.h"
#include "ReduceMotion.h"
#include "DefaultsSuites.h"
#include "GlobalHotkeys.h"
#include "KeyNames.h"
#include "KeyTap.h"
#include "Permissions.h"
#include "PointerMonitor.h"
#include "SerialQueue.h"
#include "SoundFileDecoder.h"
#include "ScreenCapture.h"
#include "WindowList.h"
#include "VideoLoopDecoder.h"
#include "Workspace.h"

#include <QIcon>
#include <QSet>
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
    std::shared_ptr<GlobalHotkeys> hotkeys;
    std::shared_ptr<KeyTap> keyTap;
    std::shared_ptr<PointerMonitor> pointer;
    std::shared_ptr<KeyNames> keyNames;
    std::shared_ptr<Permissions> permissions;
    std::shared_ptr<AudioInput> audioInput;
    std::shared_ptr<AudioOutput> audioOutput;
    std::shared_ptr<SoundFileDecoder> soundDecoder;
    std::shared_ptr<VideoLoopDecoder> videoDecoder;
    // This program's process id as the window list and capture service report it.
    qint64 ownPid = 0;
    // Application ids of the desktop's notification banners (left out of captures in quiet mode).
    QSet<QString> notificationAppIds;
    // The icon of the running application with a process id; may be empty.
    std::function<QIcon(qint64 pid)> appIcon;
};

} // namespace vx
