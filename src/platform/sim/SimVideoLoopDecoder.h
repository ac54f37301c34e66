#pragma once
#include "platform/VideoLoopDecoder.h"

#include <QHash>
#include <QMutex>
#include <map>

namespace vx {

// Scripted video: a path, or any file holding given bytes (such as a copy), has one picture (its
// poster and every frame) or an error. Frames reach the open loops only when a test calls
// deliverFrames().
class SimVideoLoopDecoder final : public VideoLoopDecoder {
public:
    std::unique_ptr<VideoLoop> loop(const QString& path, QSize maxSize, FrameHandler onFrame,
                                    FailureHandler onFailure) override;
    QImage firstFrame(const QString& path, QSize maxSize) override;

    void setPicture(const QString& path, QImage picture);
    void setContentPicture(const QByteArray& content, QImage picture);
    void fail(const QString& path, const QString& description);

    // Every playing loop gets its picture; a loop of a failing path gets its failure, once.
    void deliverFrames();
    int openLoops() const { return int(loops_.size()); }
    // Whether the newest open loop of `path` is paused; none when it has no loop.
    std::optional<bool> paused(const QString& path) const;

private:
    class Loop;
    struct Entry {
        QString path;
        QSize maxSize;
        FrameHandler onFrame;
        FailureHandler onFailure;
        bool paused = true;
        bool failed = false;
    };
    // The scripted picture of `path` fitted into `maxSize`; throws the scripted error.
    QImage picture(const QString& path, QSize maxSize) const;

    mutable QMutex mutex_;
    QHash<QString, QImage> pictures_;
    QHash<QByteArray, QImage> byContent_;
    QHash<QString, QString> failures_;
    int nextId_ = 0;
    std::map<int, Entry> loops_;
};

} // namespace vx
