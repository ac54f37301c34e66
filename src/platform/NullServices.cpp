#include "platform/NullServices.h"
#include "platform/MediaError.h"

#include <QGuiApplication>

namespace vx {

std::unique_ptr<AudioPlayback> NullAudioOutput::play(PcmFormat, std::shared_ptr<PcmSource>, FailureHandler,
                                                     ChangeHandler) {
    throw MediaError(QStringLiteral("No sound output is available."));
}

std::unique_ptr<SoundStream> NullSoundFileDecoder::open(const QString&, PcmFormat) {
    throw MediaError(QStringLiteral("Sound files can't be decoded here."));
}

namespace {
class StillLoop final : public VideoLoop {
public:
    void setPaused(bool) override {}
};
} // namespace

std::unique_ptr<VideoLoop> NullVideoLoopDecoder::loop(const QString&, QSize, FrameHandler, FailureHandler) {
    return std::make_unique<StillLoop>();
}

QImage NullVideoLoopDecoder::firstFrame(const QString&, QSize) {
    throw MediaError(QStringLiteral("Videos can't be decoded here."));
}

bool NullWindowList::orderFront(WId ours) {
    // Only windows that already have a native window are asked: winId() would make one.
    for (QWindow* window : QGuiApplication::allWindows())
        if (window->handle() && window->winId() == ours) {
            window->raise();
            return true;
        }
    return false;
}

namespace {
CaptureError noScreenCapture() {
    return CaptureError(CaptureError::Code::NoDisplay, QStringLiteral("No screen capture is available."));
}

// A stream of nothing: it never starts.
class NullStream final : public CaptureStream {
public:
    QCoro::Task<> startCapture() override { throw noScreenCapture(); co_return; }
    QCoro::Task<> updateConfiguration(StreamConfiguration) override { throw noScreenCapture(); co_return; }
    QCoro::Task<> updateContentFilter(ContentFilter) override { throw noScreenCapture(); co_return; }
    QCoro::Task<> stopCapture() override { co_return; }
};

// A session without a camera to take.
class NullCameraSession final : public CameraSession {
public:
    QString inputDevice() const override { return {}; }
    void removeInput() override {}
    bool addInput(const QString&) override { return false; }
    QSize frameSize() const override { return {}; }
    bool isRunning() const override { return false; }
    void startRunning() override {}
    void stopRunning() override {}
    void cancelStart() override {}
};
} // namespace

QCoro::Task<ShareableContent> NullScreenCapture::shareableContent(ContentQuery) {
    throw noScreenCapture();
    co_return {};
}

std::shared_ptr<CaptureStream> NullScreenCapture::makeStream(ContentFilter, StreamConfiguration, StreamHandlers) {
    return std::make_shared<NullStream>();
}

std::unique_ptr<CameraSession> NullCamera::makeSession(FrameHandler, FailureHandler) {
    return std::make_unique<NullCameraSession>();
}

std::unique_ptr<MovieWriter> NullMovieService::createWriter(const QString&, const MovieFormat&) {
    throw MovieError(QStringLiteral("Movies can't be written here."));
}

void NullMovieService::rewrite(const QString&, const QString&, const std::vector<MovieChapter>&) {
    throw MovieError(QStringLiteral("Movies can't be written here."));
}

QCoro::Task<bool> NullSpeechRecognizer::requestAuthorization() {
    co_return true;
}

std::unique_ptr<SoundAnalyzer> NullSpeechClassifier::makeAnalyzer(int, int, double, double, ResultHandler) {
    throw SoundAnalysisError(QStringLiteral("Speech can't be told from other sound here."));
}

QCoro::Task<HttpAnswer> NullHttpClient::post(HttpPost) {
    co_return HttpAnswer{std::nullopt, QStringLiteral("No network is available.")};
}

} // namespace vx
