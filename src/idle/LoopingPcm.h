#pragma once
#include "base/SerialQueue.h"
#include "platform/SoundFileDecoder.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace vx {

// Where tracks are decoded. Closed when its owner goes; an output still pulling a track then asks
// for more in vain.
class DecodeQueue {
public:
    explicit DecodeQueue(SerialQueue* queue) : queue_(queue) {}
    void post(std::function<void()> job);
    void close();

private:
    std::mutex mutex_;
    SerialQueue* queue_;
};

// A track played round and round, decoded only a few seconds ahead of the output and never held
// whole. Each pass opens the file afresh, and its start follows the last pass's end in the buffer,
// so the loop has no gap. The output pulls it from its own thread and asks the decode queue to top
// the buffer up; the gain comes from the main thread and is reached gradually over one pull, so
// level changes never click.
class LoopingPcm final : public PcmSource, public std::enable_shared_from_this<LoopingPcm> {
public:
    LoopingPcm(std::shared_ptr<SoundFileDecoder> decoder, QString path, PcmFormat format, double aheadSeconds,
               std::shared_ptr<DecodeQueue> queue);

    // On the decode queue, before the output gets the track: opens it and fills the buffer.
    // Throws MediaError when the file cannot be opened or holds no sound.
    void prime();
    // Where the decoding has fallen behind, or the file could not be opened again for another
    // pass, the output gets silence.
    qint64 read(qint16* out, qint64 frames) override;

    void setGain(float gain) { target_.store(gain); }
    float gain() const { return target_.load(); }
    PcmFormat format() const { return format_; }
    // Decoded and not played yet; never more than capacity().
    qint64 buffered() const { return written_.load() - taken_.load(); }
    qint64 capacity() const { return capacity_; }

private:
    // The decode queue only.
    void fill();
    void decodeUntilFull();
    bool nextPass();

    const std::shared_ptr<SoundFileDecoder> decoder_;
    const QString path_;
    const PcmFormat format_;
    const qint64 capacity_;  // frames
    const qint64 topUpAt_;   // free frames worth decoding for
    const std::shared_ptr<DecodeQueue> queue_;
    std::vector<qint16> ring_;
    // Frames written and taken since the start; each side writes its own.
    std::atomic<qint64> written_{0};
    std::atomic<qint64> taken_{0};
    std::atomic<bool> fillAsked_{false};
    std::atomic<bool> ended_{false};
    std::atomic<float> target_{0};
    // The decode queue only.
    std::unique_ptr<SoundStream> stream_;
    qint64 passFrames_ = 0;
    // The output only.
    float applied_ = 0;
};

} // namespace vx
