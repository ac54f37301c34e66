#include "platform/desktop/LinuxPlatform.h"
#include "platform/media/QtCameraService.h"
#include "platform/vision/OpenCvVision.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11KeyNames.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/pulse/PulseAudioInput.h"
#include "platform/media/FfmpegMovieService.h"
#include "platform/speech/LinuxSpeechRecognizer.h"
#include "platform/speech/VoiceActivityDetector.h"
#include "platform/desktop/X11Permissions.h"
#include "platform/desktop/CrashMarkers.h"
#include "platform/desktop/DesktopFileViewer.h"
#include "platform/desktop/QtHttpClient.h"
#include "platform/desktop/QtFilePanels.h"

#include "platform/desktop/DesktopReduceMotion.h"
#include "platform/desktop/PortalColorScheme.h"
#include "platform/media/FfmpegSoundFileDecoder.h"
#include "platform/media/FfmpegVideoLoopDecoder.h"
#include "platform/media/QtAudioOutput.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11LaunchWatch.h"
#include "platform/pulse/PulseMicrophoneUse.h"
#include "platform/x11/X11WindowSharing.h"

#include <QDir>
#include <QStandardPaths>

namespace vx {

std::shared_ptr<AppPaths> makeLinuxAppPaths() {
    return std::make_shared<SystemAppPaths>(QStringLiteral(VX_SOURCE_RESOURCES));
}

Platform makeLinuxPlatform() {
    Platform p;
    p.clock = std::make_shared<SystemClock>();
    const QString config =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("velantrix");
    p.defaults = std::make_shared<FileDefaultsSuites>(config, kStandardSuite);
    p.paths = makeLinuxAppPaths();
    p.colorScheme = std::make_shared<PortalColorScheme>(QDBusConnection::sessionBus());
    p.reduceMotion = std::make_shared<DesktopReduceMotion>();
    p.makeQueue = [](const QString& label) { return makeThreadQueue(label); };
    p.hotkeys = std::make_shared<X11Hotkeys>();
    p.quitHotkey = std::make_shared<X11Hotkeys>();
    p.keyTap = std::make_shared<X11KeyTap>();
    p.pointer = std::make_shared<X11PointerMonitor>();
    p.keyNames = std::make_shared<X11KeyNames>();
    X11Services x11 = makeX11Services();
    p.screenCapture = x11.screenCapture;
    p.windowList = x11.windowList;
    p.windowSharing = std::make_shared<X11WindowSharing>();
    p.workspace = x11.workspace;
    p.launchWatch = makeX11LaunchWatch();
    p.permissions = std::make_shared<X11Permissions>();
    p.audioInput = std::make_shared<PulseAudioInput>();
    p.movies = std::make_shared<FfmpegMovieService>();
    p.filePanels = std::make_shared<QtFilePanels>();
    p.audioOutput = std::make_shared<QtAudioOutput>();
    p.soundDecoder = std::make_shared<FfmpegSoundFileDecoder>();
    p.videoDecoder = std::make_shared<FfmpegVideoLoopDecoder>();
    p.overlaySupport = x11.overlaySupport;
    p.speech = std::make_shared<LinuxSpeechRecognizer>();
    p.fileViewer = std::make_shared<DesktopFileViewer>();
    p.speechClassifier = std::make_shared<VoiceActivityDetector>();
    p.microphoneUse = std::make_shared<PulseMicrophoneUse>();
    p.http = std::make_shared<QtHttpClient>();
    p.crashDiagnostics = std::make_shared<CrashMarkers>(CrashMarkers::standardFolder());
    p.camera = std::make_shared<QtCameraService>();
    p.vision = std::make_shared<OpenCvVision>();
    p.ownPid = QCoreApplication::applicationPid();
    p.notificationAppIds = {QStringLiteral("dunst"), QStringLiteral("xfce4-notifyd"),
                            QStringLiteral("notify-osd"), QStringLiteral("notification-daemon"),
                            QStringLiteral("mako")};
    return p;
}

} // namespace vx
