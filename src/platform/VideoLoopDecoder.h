#pragma once
#include "platform/MediaError.h"

#include <QImage>
#include <QSize>
#include <functional>
#include <memory>

namespace vx {

// A silent video playing in a loop. Destroying it stops decoding; after the destructor returns
// none of its callbacks runs any more.
class VideoLoop {
public:
    virtual ~VideoLoop() = default;
    // A paused loop keeps its place and delivers nothing.
    virtual void setPaused(bool paused) = 0;
};

// Decodes movie pictures off the main thread into images for the compositor.
class VideoLoopDecoder {
public:
    using FrameHandler = std::function<void(const QImage&)>;
    using FailureHandler = std::function<void(const MediaError&)>;

    virtual ~VideoLoopDecoder() = default;
    // Plays the file's first video stream at its own pace, over and over without a gap, starting
    // paused. Frames fit within `maxSize` (never enlarged) and reach onFrame on the main thread;
    // a file that cannot be played reaches onFailure there, once.
    virtual std::unique_ptr<VideoLoop> loop(const QString& path, QSize maxSize, FrameHandler onFrame,
                                            FailureHandler onFailure) = 0;
    // The first picture, fitted like the loop's frames. Blocks: never call it on the main thread.
    // Throws MediaError when the file has no picture that can be decoded.
    virtual QImage firstFrame(const QString& path, QSize maxSize) = 0;
};

} // namespace vx
