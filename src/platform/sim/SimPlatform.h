#pragma once
#include "platform/Platform.h"
#include "platform/sim/SimAudioInput.h"
#include "platform/sim/SimCamera.h"
#include "platform/sim/SimAudioOutput.h"
#include "platform/sim/SimReduceMotion.h"
#include "platform/sim/SimSpeechClassifier.h"
#include "platform/sim/SimSpeechRecognizer.h"
#include "platform/sim/SimWindowSharing.h"
#include "platform/sim/SimColorScheme.h"
#include "platform/sim/SimCrashDiagnostics.h"
#include "platform/sim/SimDesktop.h"
#include "platform/sim/SimFilePanels.h"
#include "platform/sim/SimFileViewer.h"
#include "platform/sim/SimHotkeys.h"
#include "platform/sim/SimHttpClient.h"
#include "platform/sim/SimKeyNames.h"
#include "platform/sim/SimKeyTap.h"
#include "platform/sim/SimMovieService.h"
#include "platform/sim/SimLaunchWatch.h"
#include "platform/sim/SimMicrophoneUse.h"
#include "platform/sim/SimPermissions.h"
#include "platform/sim/SimPointerMonitor.h"
#include "platform/sim/SimVision.h"
#include "platform/sim/SimSoundFileDecoder.h"
#include "platform/sim/SimVideoLoopDecoder.h"

#include <QTemporaryDir>

namespace vx {

// A deterministic platform for tests and the render modes: stepped clock, in-memory defaults,
// queues that run when drained, and fixed folders.
struct SimPlatform {
    SimPlatform();
    std::shared_ptr<SteppedClock> clock;
    std::shared_ptr<MemoryDefaultsSuites> defaults;
    std::shared_ptr<FixedAppPaths> paths;
    std::shared_ptr<SimColorScheme> colorScheme = std::make_shared<SimColorScheme>();
    std::shared_ptr<SimReduceMotion> reduceMotion = std::make_shared<SimReduceMotion>();
    std::shared_ptr<SimDesktop> desktop; // capture, window list and workspace
    std::shared_ptr<SimWindowSharing> windowSharing = std::make_shared<SimWindowSharing>();
    std::shared_ptr<SimLaunchWatch> launchWatch = std::make_shared<SimLaunchWatch>();
    std::shared_ptr<SimHotkeys> hotkeys = std::make_shared<SimHotkeys>();
    std::shared_ptr<SimHotkeys> quitHotkey = std::make_shared<SimHotkeys>();
    std::shared_ptr<SimKeyTap> keyTap = std::make_shared<SimKeyTap>();
    std::shared_ptr<SimPointerMonitor> pointer = std::make_shared<SimPointerMonitor>();
    std::shared_ptr<SimKeyNames> keyNames = std::make_shared<SimKeyNames>(); // a US layout
    std::shared_ptr<SimPermissions> permissions = std::make_shared<SimPermissions>();
    std::shared_ptr<SimAudioInput> audioInput = std::make_shared<SimAudioInput>();
    std::shared_ptr<SimMovieService> movies = std::make_shared<SimMovieService>();
    std::shared_ptr<SimFilePanels> filePanels = std::make_shared<SimFilePanels>();
    std::shared_ptr<SimAudioOutput> audioOutput = std::make_shared<SimAudioOutput>();
    std::shared_ptr<SimSoundFileDecoder> soundDecoder = std::make_shared<SimSoundFileDecoder>();
    std::shared_ptr<SimVideoLoopDecoder> videoDecoder = std::make_shared<SimVideoLoopDecoder>();
    std::shared_ptr<OverlaySupport> overlaySupport = std::make_shared<OverlaySupport>(); // tests script it
    std::shared_ptr<SimFileViewer> fileViewer = std::make_shared<SimFileViewer>();
    std::shared_ptr<SimSpeechRecognizer> speech = std::make_shared<SimSpeechRecognizer>();
    std::shared_ptr<SimSpeechClassifier> speechClassifier = std::make_shared<SimSpeechClassifier>();
    std::shared_ptr<SimMicrophoneUse> microphoneUse = std::make_shared<SimMicrophoneUse>();
    std::shared_ptr<SimHttpClient> http = std::make_shared<SimHttpClient>();
    std::shared_ptr<SimCrashDiagnostics> crashDiagnostics = std::make_shared<SimCrashDiagnostics>();
    std::shared_ptr<SimCamera> camera = std::make_shared<SimCamera>(); // no cameras until a test adds some
    std::shared_ptr<SimVision> vision = std::make_shared<SimVision>();
    std::unique_ptr<QTemporaryDir> folder; // holds media/, resources/, recordings/ and tmp/
    QString mediaFolder() const;
    QString resourceFolder() const;
    Platform platform() const;
};

} // namespace vx
