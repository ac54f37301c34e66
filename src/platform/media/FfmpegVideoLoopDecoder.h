#pragma once
#include "platform/VideoLoopDecoder.h"

namespace vx {

// Movie pictures through FFmpeg. Each loop decodes on a thread of its own, a few pictures ahead,
// and hands each to the main thread at its time.
class FfmpegVideoLoopDecoder final : public VideoLoopDecoder {
public:
    std::unique_ptr<VideoLoop> loop(const QString& path, QSize maxSize, FrameHandler onFrame,
                                    FailureHandler onFailure) override;
    QImage firstFrame(const QString& path, QSize maxSize) override;
};

} // namespace vx
