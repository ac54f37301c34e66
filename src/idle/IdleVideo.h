#pragma once
#include "base/Lifetime.h"
#include "base/SerialQueue.h"
#include "platform/VideoLoopDecoder.h"

#include <QImage>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

struct Platform;

// The idle screen's background video: a silent loop that plays only while the idle screen shows,
// and its first picture as a poster until the loop's frames arrive. Only the poster of the current
// file is ever taken.
class IdleVideo {
public:
    // Pictures fit within `maxSize`.
    IdleVideo(const Platform& platform, QSize maxSize);
    ~IdleVideo();
    IdleVideo(const IdleVideo&) = delete;
    IdleVideo& operator=(const IdleVideo&) = delete;

    // The video's file, none for no video. A new file drops the old loop, frame and poster at once.
    void setFile(const std::optional<QString>& file);
    const std::optional<QString>& file() const { return file_; }
    // The loop plays while the idle screen shows and pauses while a picture is on stage.
    void setShowing(bool showing);

    const QImage& poster() const { return poster_; }
    const QImage& frame() const { return frame_; }
    // The current file's poster, or a new frame, arrived (main thread).
    std::function<void()> onPoster;
    std::function<void()> onFrame;

private:
    void loadPoster(const QString& file);

    std::shared_ptr<VideoLoopDecoder> decoder_;
    std::unique_ptr<SerialQueue> posters_;
    QSize maxSize_;
    std::optional<QString> file_;
    int generation_ = 0;
    bool showing_ = false;
    std::unique_ptr<VideoLoop> loop_;
    QImage poster_;
    QImage frame_;
    Lifetime lifetime_;
};

} // namespace vx
