#include "platform/media/FfmpegVideoLoopDecoder.h"

#include "platform/media/VideoFileReader.h"
#include "base/Async.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace vx {

namespace {

using Steady = std::chrono::steady_clock;

// What the decoding thread and the main thread share. `alive` is read and written on the main
// thread only.
struct LoopShared {
    VideoLoopDecoder::FrameHandler onFrame;
    VideoLoopDecoder::FailureHandler onFailure;
    bool alive = true;
    std::atomic<bool> delivering{false};
};

class FfmpegVideoLoop final : public VideoLoop {
public:
    FfmpegVideoLoop(QString path, QSize maxSize, std::shared_ptr<LoopShared> shared)
        : path_(std::move(path)), maxSize_(maxSize), shared_(std::move(shared)), thread_([this] { run(); }) {
        pthread_setname_np(thread_.native_handle(), "velantrix.video");
    }
    ~FfmpegVideoLoop() override {
        shared_->alive = false;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void setPaused(bool paused) override {
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
        }
        wake_.notify_all();
    }

private:
    void run();
    // Waits until the picture at `at` is due; false when the loop is stopping.
    bool waitUntilDue(double at);
    void deliver(const QImage& img);
    void fail(const MediaError& error) {
        onMain([shared = shared_, error] {
            if (shared->alive && shared->onFailure) shared->onFailure(error);
        });
    }

    const QString path_;
    const QSize maxSize_;
    const std::shared_ptr<LoopShared> shared_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool paused_ = true;
    bool stopping_ = false;
    // When the loop's time 0 was, on the steady clock; none until it plays, and after a pause.
    std::optional<Steady::time_point> base_;
    std::thread thread_;
};

void FfmpegVideoLoop::run() {
    std::unique_ptr<VideoFileReader> reader;
    try {
        reader = std::make_unique<VideoFileReader>(path_, maxSize_);
    } catch (const MediaError& e) {
        fail(e);
        return;
    }
    // Pictures are written into whichever of these the main thread has let go of.
    std::array<QImage, 4> ring;
    std::size_t slot = 0;
    for (;;) {
        std::size_t pick = slot;
        for (std::size_t k = 0; k < ring.size(); ++k) {
            if (ring[(slot + k) % ring.size()].isDetached()) {
                pick = (slot + k) % ring.size();
                break;
            }
        }
        slot = (pick + 1) % ring.size();
        double at = 0;
        if (!reader->next(ring[pick], at)) {
            fail(MediaError(QStringLiteral("The video has no picture Velantrix can play.")));
            return;
        }
        if (!waitUntilDue(at)) return;
        deliver(ring[pick]);
    }
}

bool FfmpegVideoLoop::waitUntilDue(double at) {
    const auto offset = std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(at));
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !paused_; });
        if (stopping_) return false;
        const auto now = Steady::now();
        // After a pause, or when decoding fell well behind, the clock restarts at this picture.
        if (!base_ || now - (*base_ + offset) > std::chrono::milliseconds(500)) base_ = now - offset;
        if (!wake_.wait_until(lock, *base_ + offset, [&] { return stopping_ || paused_; })) return true;
        if (stopping_) return false;
        base_.reset();
    }
}

void FfmpegVideoLoop::deliver(const QImage& img) {
    // One picture in flight at most: a busy main thread skips pictures instead of queueing them.
    if (shared_->delivering.exchange(true)) return;
    onMain([shared = shared_, img] {
        shared->delivering = false;
        if (shared->alive && shared->onFrame) shared->onFrame(img);
    });
}

} // namespace

std::unique_ptr<VideoLoop> FfmpegVideoLoopDecoder::loop(const QString& path, QSize maxSize,
                                                        FrameHandler onFrame, FailureHandler onFailure) {
    auto shared = std::make_shared<LoopShared>();
    shared->onFrame = std::move(onFrame);
    shared->onFailure = std::move(onFailure);
    return std::make_unique<FfmpegVideoLoop>(path, maxSize, std::move(shared));
}

QImage FfmpegVideoLoopDecoder::firstFrame(const QString& path, QSize maxSize) {
    VideoFileReader reader(path, maxSize);
    QImage img;
    double at = 0;
    if (!reader.next(img, at))
        throw MediaError(QStringLiteral("The video has no picture Velantrix can play."));
    return img;
}

} // namespace vx
