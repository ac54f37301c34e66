#pragma once
#include "base/AppId.h"
#include "platform/AppPaths.h"
#include "platform/AudioInput.h"
#include "platform/Camera.h"
#include "platform/AudioOutput.h"
#include "base/Clock.h"
#include "platform/ColorScheme.h"
#include "platform/CrashDiagnostics.h"
#include "platform/FileViewer.h"
#include "platform/ReduceMotion.h"
#include "base/DefaultsSuites.h"
#include "platform/FilePanels.h"
#include "platform/GlobalHotkeys.h"
#include "platform/HttpClient.h"
#include "platform/KeyNames.h"
#include "platform/KeyTap.h"
#include "platform/MovieService.h"
#include "platform/LaunchWatch.h"
#include "platform/OverlaySupport.h"
#include "platform/MicrophoneUse.h"
#include "platform/NullServices.h"
#include "platform/Permissions.h"
#include "platform/PointerMonitor.h"
#include "base/SerialQueue.h"
#include "platform/SpeechClassifier.h"
#include "platform/SpeechRecognizer.h"
#include "platform/ScreenCapture.h"
#include "platform/Vision.h"
#include "platform/SoundFileDecoder.h"
#include "platform/VideoLoopDecoder.h"
#include "platform/WindowList.h"
#include "platform/WindowSharing.h"
#include "platform/Workspace.h"

#include <QIcon>
#include <QSet>
#include <functional>
#include <memory>

namespace vx {

// One implementation of each system service. main() builds the Linux bundle; tests and the
// render modes build the sim one. A slot with a default starts with its null service
// (NullServices.h), so a platform assembled without that service still has one to call; the
// other slots are needed by every platform.
struct Platform {
    std::shared_ptr<Clock> clock;
    std::shared_ptr<DefaultsSuites> defaults;
    std::shared_ptr<AppPaths> paths = std::make_shared<NullAppPaths>();
    std::shared_ptr<ColorScheme> colorScheme;
    std::shared_ptr<ReduceMotion> reduceMotion;
    std::function<std::unique_ptr<SerialQueue>(const QString& label)> makeQueue;
    std::shared_ptr<ScreenCapture> screenCapture;
    std::shared_ptr<WindowList> windowList = std::make_shared<NullWindowList>();
    std::shared_ptr<WindowSharing> windowSharing = std::make_shared<NullWindowSharing>();
    std::shared_ptr<Workspace> workspace = std::make_shared<NullWorkspace>();
    std::shared_ptr<LaunchWatch> launchWatch = std::make_shared<NullLaunchWatch>();
    std::shared_ptr<GlobalHotkeys> hotkeys = std::make_shared<NullGlobalHotkeys>();
    std::shared_ptr<KeyTap> keyTap = std::make_shared<NullKeyTap>();
    std::shared_ptr<PointerMonitor> pointer = std::make_shared<NullPointerMonitor>();
    std::shared_ptr<KeyNames> keyNames;
    std::shared_ptr<Permissions> permissions = std::make_shared<NullPermissions>();
    std::shared_ptr<AudioInput> audioInput = std::make_shared<NullAudioInput>();
    std::shared_ptr<MovieService> movies;
    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<AudioOutput> audioOutput = std::make_shared<NullAudioOutput>();
    std::shared_ptr<SoundFileDecoder> soundDecoder = std::make_shared<NullSoundFileDecoder>();
    std::shared_ptr<VideoLoopDecoder> videoDecoder = std::make_shared<NullVideoLoopDecoder>();
    std::shared_ptr<OverlaySupport> overlaySupport = std::make_shared<OverlaySupport>(); // empty: see there
    std::shared_ptr<SpeechRecognizer> speech;
    std::shared_ptr<FileViewer> fileViewer = std::make_shared<NullFileViewer>();
    std::shared_ptr<SpeechClassifier> speechClassifier;
    std::shared_ptr<MicrophoneUse> microphoneUse = std::make_shared<NullMicrophoneUse>();
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<CrashDiagnostics> crashDiagnostics;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Vision> vision = std::make_shared<NullVision>();
    // This program's process id as the window list and capture service report it.
    qint64 ownPid = 0;
    // Application ids of the desktop's notification banners (left out of captures in quiet mode).
    QSet<QString> notificationAppIds;
    // The icon of the running application with a process id; may be empty.
    std::function<QIcon(qint64 pid)> appIcon;
};

} // namespace vx
