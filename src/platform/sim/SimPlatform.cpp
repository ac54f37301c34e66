#include "platform/sim/SimPlatform.h"

#include <QDir>

namespace vx {

SimPlatform::SimPlatform()
    : clock(std::make_shared<SteppedClock>()),
      defaults(std::make_shared<MemoryDefaultsSuites>(kStandardSuite)),
      desktop(std::make_shared<SimDesktop>()), folder(std::make_unique<QTemporaryDir>()) {
    QDir(folder->path()).mkpath("media");
    QDir(folder->path()).mkpath("resources");
    QDir(folder->path()).mkpath("tmp");
    paths = std::make_shared<FixedAppPaths>(mediaFolder(), resourceFolder(), folder->path());
    filePanels->clock = clock;
}

QString SimPlatform::mediaFolder() const {
    return QDir(folder->path()).filePath("media");
}
QString SimPlatform::resourceFolder() const {
    return QDir(folder->path()).filePath("resources");
}

Platform SimPlatform::platform() const {
    Platform p;
    p.clock = clock;
    p.defaults = defaults;
    p.paths = paths;
    p.colorScheme = colorScheme;
    p.reduceMotion = reduceMotion;
    p.screenCapture = desktop;
    p.windowList = desktop;
    p.windowSharing = windowSharing;
    p.workspace = desktop;
    p.launchWatch = launchWatch;
    p.hotkeys = hotkeys;
    p.quitHotkey = quitHotkey;
    p.keyTap = keyTap;
    p.pointer = pointer;
    p.keyNames = keyNames;
    p.makeQueue = [](const QString& label) -> std::unique_ptr<SerialQueue> {
        return std::make_unique<ManualQueue>(label);
    };
    p.permissions = permissions;
    p.audioInput = audioInput;
    p.movies = movies;
    p.filePanels = filePanels;
    p.audioOutput = audioOutput;
    p.soundDecoder = soundDecoder;
    p.videoDecoder = videoDecoder;
    p.overlaySupport = overlaySupport;
    p.speech = speech;
    p.fileViewer = fileViewer;
    p.speechClassifier = speechClassifier;
    p.microphoneUse = microphoneUse;
    p.http = http;
    p.crashDiagnostics = crashDiagnostics;
    p.camera = camera;
    p.vision = vision;
    p.ownPid = desktop ? desktop->ownPid() : 0;
    p.notificationAppIds = {QStringLiteral("com.apple.notificationcenterui")};
    return p;
}

} // namespace vx
