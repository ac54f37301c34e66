#include "idle/LoopingPcm.h"
#include "base/LogCategories.h"

#include "base/TraceLog.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace vx {

void DecodeQueue::post(std::function<void()> job) {
    std::lock_guard g(mutex_);
    if (queue_) queue_->post(std::move(job));
}

void DecodeQueue::close() {
    std::lock_guard g(mutex_);
    queue_ = nullptr;
}

LoopingPcm::LoopingPcm(std::shared_ptr<SoundFileDecoder> decoder, QString path, PcmFormat format,
                       double aheadSeconds, std::shared_ptr<DecodeQueue> queue)
    : decoder_(std::move(decoder)), path_(std::move(path)), format_(format),
      capacity_(std::max<qint64>(1, qint64(std::ceil(aheadSeconds * format.sampleRate)))),
      // Decoding in pieces of an eighth of the buffer keeps the queue's visits few.
      topUpAt_(std::max<qint64>(1, capacity_ / 8)), queue_(std::move(queue)),
      ring_(std::size_t(capacity_ * format.channels)) {}

void LoopingPcm::prime() {
    stream_ = decoder_->open(path_, format_);
    decodeUntilFull();
    if (written_.load() == 0)
        throw MediaError(
            QStringLiteral("The file “%1” has no sound Velantrix can play.").arg(QFileInfo(path_).fileName()));
}

void LoopingPcm::fill() {
    decodeUntilFull();
    fillAsked_.store(false);
}

void LoopingPcm::decodeUntilFull() {
    const int channels = format_.channels;
    while (!ended_.load()) {
        const qint64 written = written_.load();
        const qint64 room = capacity_ - (written - taken_.load());
        if (room <= 0) return;
        const qint64 at = written % capacity_;
        const qint64 want = std::min(room, capacity_ - at);
        qint64 got = 0;
        try {
            got = stream_->read(ring_.data() + at * channels, want);
        } catch (const MediaError& e) {
            // A damaged stretch ends this pass; the next one starts from the top.
            qCWarning(lcIdle).noquote() << QStringLiteral("Velantrix: hold music: ") + e.description();
        }
        if (got > 0) {
            passFrames_ += got;
            written_.store(written + got);
        }
        if (got < want && !nextPass()) return;
    }
}

// The next pass from the start of the file. A file that gives nothing, or cannot be opened again,
// ends the music after what is already decoded.
bool LoopingPcm::nextPass() {
    if (passFrames_ > 0) {
        passFrames_ = 0;
        try {
            stream_ = decoder_->open(path_, format_);
            return true;
        } catch (const MediaError& e) {
            qCWarning(lcIdle).noquote() << QStringLiteral("Velantrix: hold music ends: ") + e.description();
        }
    }
    stream_.reset();
    ended_.store(true);
    return false;
}

qint64 LoopingPcm::read(qint16* out, qint64 frames) {
    const int channels = format_.channels;
    const qint64 taken = taken_.load();
    const qint64 ready = std::min(frames, written_.load() - taken);
    const float target = target_.load();
    const float from = applied_;
    for (qint64 i = 0; i < frames; ++i) {
        const float gain = from + (target - from) * float(i + 1) / float(frames);
        const qint16* in = i < ready ? ring_.data() + ((taken + i) % capacity_) * channels : nullptr;
        for (int c = 0; c < channels; ++c) {
            const float v = in ? std::round(float(in[c]) * gain) : 0.0f;
            out[i * channels + c] = qint16(std::clamp(v, -32768.0f, 32767.0f));
        }
    }
    applied_ = target;
    taken_.store(taken + ready);
    if (!ended_.load() && capacity_ - buffered() >= topUpAt_ && !fillAsked_.exchange(true))
        queue_->post([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->fill();
        });
    return frames;
}

} // namespace vx
