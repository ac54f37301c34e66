#include "idle/IdleVideo.h"
#include "base/LogCategories.h"

#include "base/Async.h"
#include "platform/Platform.h"
#include "base/TraceLog.h"

#include <QFileInfo>

namespace vx {

IdleVideo::IdleVideo(const Platform& platform, QSize maxSize)
    : decoder_(platform.videoDecoder),
      posters_(platform.makeQueue ? platform.makeQueue(QStringLiteral("velantrix.posters")) : nullptr),
      maxSize_(maxSize) {}

IdleVideo::~IdleVideo() {
    lifetime_.end();
    loop_.reset();
}

void IdleVideo::setFile(const std::optional<QString>& file) {
    if (file == file_) return;
    ++generation_;
    file_ = file;
    loop_.reset();
    poster_ = QImage();
    frame_ = QImage();
    if (!file) return;
    const int generation = generation_;
    const auto alive = lifetime_.token();
    const QString name = QFileInfo(*file).fileName();
    loop_ = decoder_->loop(
        *file, maxSize_,
        [this, alive, generation](const QImage& img) {
            if (!alive || generation != generation_) return;
            frame_ = img;
            if (onFrame) onFrame();
        },
        [name](const MediaError& e) {
            qCWarning(lcIdle).noquote()
                << QStringLiteral("Velantrix: idle video “%1” can't play: %2").arg(name, e.description());
        });
    loop_->setPaused(!showing_);
    loadPoster(*file);
}

void IdleVideo::setShowing(bool showing) {
    showing_ = showing;
    if (loop_) loop_->setPaused(!showing);
}

void IdleVideo::loadPoster(const QString& file) {
    if (!posters_) return;
    const int generation = generation_;
    const auto alive = lifetime_.token();
    posters_->post([this, alive, generation, file, size = maxSize_, decoder = decoder_] {
        QImage img;
        try {
            img = decoder->firstFrame(file, size);
        } catch (const MediaError&) {
            return; // the background stays empty until the video itself plays
        }
        onMain([this, alive, generation, img] {
            if (!alive || generation != generation_) return;
            poster_ = img;
            if (onPoster) onPoster();
        });
    });
}

} // namespace vx
