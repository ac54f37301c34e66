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

} // namespace vx
