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
// render modes build the sim one. A slot starts with its null service (NullServices.h), so a
// platform assembled without that service still has one to call; the clock starts as the system's
// and the settings in memory. `filePanels` and `makeQueue` have no such stand-in and are needed by
// every platform that records or decodes.
struct Platform {
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<DefaultsSuites> defaults = std::make_shared<MemoryDefaultsSuites>(QString::fromUtf8(kStandardSuite));
    std::shared_ptr<AppPaths> paths = std::make_shared<NullAppPaths>();
    std::shared_ptr<ColorScheme> colorScheme = std::make_shared<NullColorScheme>();
    std::shared_ptr<ReduceMotion> reduceMotion = std::make_shared<NullReduceMotion>();
    std::function<std::unique_ptr<SerialQueue>(const QString& label)> makeQueue;
    std::shared_ptr<ScreenCapture> screenCapture = std::make_shared<NullScreenCapture>();
    std::shared_ptr<WindowList> windowList = std::make_shared<NullWindowList>();
    std::shared_ptr<WindowSharing> windowSharing = std::make_shared<NullWindowSharing>();
    std::shared_ptr<Workspace> workspace = std::make_shared<NullWorkspace>();
    std::shared_ptr<LaunchWatch> launchWatch = std::make_shared<NullLaunchWatch>();
    std::shared_ptr<GlobalHotkeys> hotkeys = std::make_shared<NullGlobalHotkeys>();
    // The quit key, held only while the quit hint shows; kept apart from `hotkeys`, whose grabs
    // all go when the shortcuts change.
    std::shared_ptr<GlobalHotkeys> quitHotkey = std::make_shared<NullGlobalHotkeys>();
    std::shared_ptr<KeyTap> keyTap = std::make_shared<NullKeyTap>();
    std::shared_ptr<PointerMonitor> pointer = std::make_shared<NullPointerMonitor>();
    std::shared_ptr<KeyNames> keyNames = std::make_shared<NullKeyNames>();
    std::shared_ptr<Permissions> permissions = std::make_shared<NullPermissions>();
    std::shared_ptr<AudioInput> audioInput = std::make_shared<NullAudioInput>();
    std::shared_ptr<MovieService> movies = std::make_shared<NullMovieService>();
    std::shared_ptr<FilePanels> filePanels;
    std::shared_ptr<AudioOutput> audioOutput = std::make_shared<NullAudioOutput>();
    std::shared_ptr<SoundFileDecoder> soundDecoder = std::make_shared<NullSoundFileDecoder>();
    std::shared_ptr<VideoLoopDecoder> videoDecoder = std::make_shared<NullVideoLoopDecoder>();
    std::shared_ptr<OverlaySupport> overlaySupport = std::make_shared<OverlaySupport>(); // empty: see there
    std::shared_ptr<SpeechRecognizer> speech = std::make_shared<NullSpeechRecognizer>();
    std::shared_ptr<FileViewer> fileViewer = std::make_shared<NullFileViewer>();
    std::shared_ptr<SpeechClassifier> speechClassifier = std::make_shared<NullSpeechClassifier>();
    std::shared_ptr<MicrophoneUse> microphoneUse = std::make_shared<NullMicrophoneUse>();
    std::shared_ptr<HttpClient> http = std::make_shared<NullHttpClient>();
    std::shared_ptr<CrashDiagnostics> crashDiagnostics = std::make_shared<NullCrashDiagnostics>();
    std::shared_ptr<Camera> camera = std::make_shared<NullCamera>();
    std::shared_ptr<Vision> vision = std::make_shared<NullVision>();
    // This program's process id as the window list and capture service report it.
    qint64 ownPid = 0;
    // Application ids of the desktop's notification banners (left out of captures in quiet mode).
    QSet<QString> notificationAppIds;
    // The icon of the running application with a process id; a null icon when none is known.
    std::function<QIcon(qint64 pid)> appIcon = [](qint64) { return QIcon(); };
};

} // namespace vx
