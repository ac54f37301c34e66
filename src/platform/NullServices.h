#pragma once
#include "base/Clock.h"
#include "base/DefaultsSuites.h"
#include "platform/AppPaths.h"
#include "platform/AudioInput.h"
#include "platform/AudioOutput.h"
#include "platform/Camera.h"
#include "platform/ColorScheme.h"
#include "platform/CrashDiagnostics.h"
#include "platform/FileViewer.h"
#include "platform/GlobalHotkeys.h"
#include "platform/HttpClient.h"
#include "platform/KeyNames.h"
#include "platform/KeyTap.h"
#include "platform/LaunchWatch.h"
#include "platform/MicrophoneUse.h"
#include "platform/MovieService.h"
#include "platform/Permissions.h"
#include "platform/PointerMonitor.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenCapture.h"
#include "platform/SoundFileDecoder.h"
#include "platform/SpeechClassifier.h"
#include "platform/SpeechRecognizer.h"
#include "platform/VideoLoopDecoder.h"
#include "platform/Vision.h"
#include "platform/WindowList.h"
#include "platform/WindowSharing.h"
#include "platform/Workspace.h"

namespace vx {

// What a platform without a service has in its place, so callers never ask whether a service is
// there: each answers "nothing there" or "not available", as a missing service always meant.

// No applications and no notices about them.
class NullWorkspace final : public Workspace {
public:
    std::optional<RunningApplication> frontmostApplication() override { return std::nullopt; }
    std::vector<RunningApplication> runningApplications() override { return {}; }
};

// Never sees a window made.
class NullLaunchWatch final : public LaunchWatch {};

// Cannot listen, and the pointer cannot be read.
class NullPointerMonitor final : public PointerMonitor {
public:
    bool start() override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
    std::optional<PointerState> query() override { return std::nullopt; }
};

// Nothing to ask: every access counts as granted, and there are no settings to open.
class NullPermissions final : public Permissions {
public:
    bool screenRecordingAllowed() override { return true; }
    void requestScreenRecording() override {}
    bool inputMonitoringAllowed() override { return true; }
    void requestInputMonitoring() override {}
    bool openAccessSettings(const QString&) override { return false; }
};

// No file manager to show a file in.
class NullFileViewer final : public FileViewer {
public:
    void reveal(const QString&) override {}
};

// No keyboard service: nothing can be grabbed.
class NullGlobalHotkeys final : public GlobalHotkeys {
public:
    GrabResult grab(HotkeyCombo) override { return GrabResult::unavailable; }
    void ungrabAll() override {}
};

// No access to the keys, so it never listens.
class NullKeyTap final : public KeyTap {
public:
    bool hasAccess() const override { return false; }
    bool start() override { return false; }
    void stop() override {}
    bool isRunning() const override { return false; }
};

// No sound server: no microphones, and a capture cannot start.
class NullAudioInput final : public AudioInput {
public:
    QList<AudioDevice> microphones() override { return {}; }
    QString defaultMicrophone() override { return {}; }
    std::unique_ptr<AudioStream> openMicrophone(const QString&, int, int, ChunkHandler,
                                                StopHandler) override {
        throw noSoundServer();
    }
    std::unique_ptr<AudioStream> openComputerSound(const ComputerSound&, int, int, ChunkHandler,
                                                   StopHandler) override {
        throw noSoundServer();
    }
};

// No sound server counts as no microphone in use.
class NullMicrophoneUse final : public MicrophoneUse {
public:
    bool inUse() const override { return false; }
};

// No sound output.
class NullAudioOutput final : public AudioOutput {
public:
    std::unique_ptr<AudioPlayback> play(PcmFormat, std::shared_ptr<PcmSource>, FailureHandler,
                                        ChangeHandler) override;
};

// Decodes no file.
class NullSoundFileDecoder final : public SoundFileDecoder {
public:
    std::unique_ptr<SoundStream> open(const QString& path, PcmFormat) override;
};

// Plays no video: a loop that never shows a picture, and no first picture.
class NullVideoLoopDecoder final : public VideoLoopDecoder {
public:
    std::unique_ptr<VideoLoop> loop(const QString&, QSize, FrameHandler, FailureHandler) override;
    QImage firstFrame(const QString& path, QSize) override;
};

// No analysis of camera frames.
class NullVision final : public Vision {
public:
    std::unique_ptr<FrameAnalyser> makeAnalyser() override { return nullptr; }
};

// No window list: no windows, and our own windows are raised rather than stacked.
class NullWindowList final : public WindowList {
public:
    std::vector<WindowInfo> onScreenWindows() override { return {}; }
    WindowLookup lookUp(std::uint32_t) override { return {}; }
    std::optional<QRectF> displayFrame(std::uint32_t) override { return std::nullopt; }
    std::vector<WindowInfo> windowsAbove(std::uint32_t) override { return {}; }
    bool orderBelow(WId, std::uint32_t) override { return false; }
    bool orderFront(WId ours) override;
    bool orderAbove(WId ours, WId) override { return orderFront(ours); }
};

// The desktop does nothing for the shared window.
class NullWindowSharing final : public WindowSharing {
public:
    void keepPixels(WId) override {}
    void keepAspect(WId, QSizeF) override {}
};

// No folders: media, recordings and temporary files have nowhere to go.
class NullAppPaths final : public AppPaths {
public:
    QString mediaFolder() const override { return {}; }
    std::optional<QString> resource(const QString&, const QString&) const override { return std::nullopt; }
    QString recordingsFolder() const override { return {}; }
    QString temporaryFolder() const override { return {}; }
};

// No screen capture: the content cannot be listed and no stream starts.
class NullScreenCapture final : public ScreenCapture {
public:
    QCoro::Task<ShareableContent> shareableContent(ContentQuery) override;
    std::shared_ptr<CaptureStream> makeStream(ContentFilter, StreamConfiguration, StreamHandlers) override;
};

// No keyboard layout to name keys by: every key keeps its usual name.
class NullKeyNames final : public KeyNames {
public:
    std::optional<QString> layoutName(int) const override { return std::nullopt; }
};

// The desktop says nothing of its colours: light, and it never changes.
class NullColorScheme final : public ColorScheme {
public:
    Appearance appearance() const override { return Appearance::light; }
};

// Nobody asked for less motion.
class NullReduceMotion final : public ReduceMotion {
public:
    bool isOn() const override { return false; }
};

// No cameras: the list is read at once and empty, so a start fails with "no camera" at once.
class NullCamera final : public Camera {
public:
    void whenListed(std::function<void()> ready) override { ready(); }
    QList<CameraInfo> devices() override { return {}; }
    QString defaultDevice() override { return {}; }
    CameraAccess access() override { return CameraAccess::authorized; }
    void requestAccess(std::function<void(bool)> done) override { done(true); }
    std::unique_ptr<CameraSession> makeSession(FrameHandler, FailureHandler) override;
};

// No movie files: none is written or rewritten, and none can be read.
class NullMovieService final : public MovieService {
public:
    std::unique_ptr<MovieWriter> createWriter(const QString&, const MovieFormat&) override;
    std::optional<MovieSummary> inspect(const QString&) override { return std::nullopt; }
    bool keepWholeFragments(const QString&) override { return false; }
    void rewrite(const QString&, const QString&, const std::vector<MovieChapter>&) override;
};

// No speech recognition: asking is allowed, but there is no language to recognise.
class NullSpeechRecognizer final : public SpeechRecognizer {
public:
    QCoro::Task<bool> requestAuthorization() override;
    QStringList supportedLocales() override { return {}; }
    std::shared_ptr<LocaleRecognizer> recognizer(const QString&) override { return nullptr; }
    QString modelsFolder() const override { return {}; }
};

// Cannot tell speech from other sound.
class NullSpeechClassifier final : public SpeechClassifier {
public:
    std::unique_ptr<SoundAnalyzer> makeAnalyzer(int, int, double, double, ResultHandler) override;
};

// No network: every request comes back without an answer.
class NullHttpClient final : public HttpClient {
public:
    QCoro::Task<HttpAnswer> post(HttpPost) override;
};

// Keeps no crashes, so there are none to report.
class NullCrashDiagnostics final : public CrashDiagnostics {
public:
    void subscribe(QString, Handler) override {}
};

} // namespace vx
