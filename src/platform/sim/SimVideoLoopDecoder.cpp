#include "platform/sim/SimVideoLoopDecoder.h"

#include <QFileInfo>

#include "platform/sim/SimFiles.h"

namespace vx {

class SimVideoLoopDecoder::Loop final : public VideoLoop {
public:
    Loop(SimVideoLoopDecoder* owner, int id) : owner_(owner), id_(id) {}
    ~Loop() override { owner_->loops_.erase(id_); }
    void setPaused(bool paused) override { owner_->loops_.at(id_).paused = paused; }

private:
    SimVideoLoopDecoder* owner_;
    int id_;
};

std::unique_ptr<VideoLoop> SimVideoLoopDecoder::loop(const QString& path, QSize maxSize, FrameHandler onFrame,
                                                     FailureHandler onFailure) {
    const int id = nextId_++;
    loops_.emplace(id, Entry{path, maxSize, std::move(onFrame), std::move(onFailure)});
    return std::make_unique<Loop>(this, id);
}

QImage SimVideoLoopDecoder::picture(const QString& path, QSize maxSize) const {
    QMutexLocker lock(&mutex_);
    if (auto it = failures_.constFind(path); it != failures_.constEnd()) throw MediaError(*it);
    QImage img = pictures_.value(path);
    if (img.isNull()) img = byContent_.value(contentOf(path));
    if (img.isNull())
        throw MediaError(QStringLiteral("The file “%1” couldn't be opened.").arg(QFileInfo(path).fileName()));
    if (img.width() <= maxSize.width() && img.height() <= maxSize.height()) return img;
    return img.scaled(maxSize, Qt::KeepAspectRatio);
}

QImage SimVideoLoopDecoder::firstFrame(const QString& path, QSize maxSize) {
    return picture(path, maxSize);
}

void SimVideoLoopDecoder::setPicture(const QString& path, QImage img) {
    QMutexLocker lock(&mutex_);
    pictures_.insert(path, std::move(img));
}

void SimVideoLoopDecoder::setContentPicture(const QByteArray& content, QImage img) {
    QMutexLocker lock(&mutex_);
    byContent_.insert(content, std::move(img));
}

void SimVideoLoopDecoder::fail(const QString& path, const QString& description) {
    QMutexLocker lock(&mutex_);
    failures_.insert(path, description);
}

void SimVideoLoopDecoder::deliverFrames() {
    std::vector<int> ids;
    for (const auto& [id, e] : loops_)
        ids.push_back(id);
    for (int id : ids) {
        auto it = loops_.find(id);
        if (it == loops_.end() || it->second.paused || it->second.failed) continue;
        Entry& e = it->second;
        try {
            const QImage img = picture(e.path, e.maxSize);
            if (e.onFrame) e.onFrame(img);
        } catch (const MediaError& error) {
            e.failed = true;
            if (e.onFailure) e.onFailure(error);
        }
    }
}

std::optional<bool> SimVideoLoopDecoder::paused(const QString& path) const {
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it)
        if (it->second.path == path) return it->second.paused;
    return std::nullopt;
}

} // namespace vx
