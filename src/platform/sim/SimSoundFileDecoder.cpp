#include "platform/sim/SimSoundFileDecoder.h"

#include <QFileInfo>
#include <cmath>

#include "platform/sim/SimFiles.h"

namespace vx {

class SimSoundFileDecoder::Stream final : public SoundStream {
public:
    Stream(SimSoundFileDecoder* owner, Sound sound, PcmFormat format)
        : owner_(owner), sound_(std::move(sound)), format_(format),
          total_(sound_.pcm ? sound_.pcm->frames() : qint64(std::llround(sound_.seconds * format.sampleRate))) {}

    PcmFormat format() const override { return format_; }

    qint64 read(qint16* out, qint64 frames) override {
        owner_->noteRead(frames);
        const qint64 n = std::max<qint64>(0, std::min(frames, total_ - at_));
        const int channels = format_.channels;
        if (sound_.pcm) {
            std::copy_n(sound_.pcm->samples.data() + at_ * channels, n * channels, out);
        } else {
            for (qint64 i = 0; i < n; ++i)
                std::fill_n(out + i * channels, channels, qint16(1 + (at_ + i) / format_.sampleRate));
        }
        at_ += n;
        return n;
    }

private:
    SimSoundFileDecoder* owner_;
    Sound sound_;
    PcmFormat format_;
    qint64 total_;
    qint64 at_ = 0;
};

std::unique_ptr<SoundStream> SimSoundFileDecoder::open(const QString& path, PcmFormat format) {
    QMutexLocker lock(&mutex_);
    ++decodes_[path];
    if (auto it = failures_.constFind(path); it != failures_.constEnd()) throw MediaError(*it);
    const Sound* found = nullptr;
    if (auto it = sounds_.constFind(path); it != sounds_.constEnd())
        found = &*it;
    else if (auto byContent = byContent_.constFind(contentOf(path)); byContent != byContent_.constEnd())
        found = &*byContent;
    if (!found)
        throw MediaError(QStringLiteral("The file “%1” couldn't be opened.").arg(QFileInfo(path).fileName()));
    if (found->pcm && !(found->pcm->format == format))
        throw MediaError(QStringLiteral("The sim holds this sound in another format."));
    return std::make_unique<Stream>(this, *found, format);
}

void SimSoundFileDecoder::add(const QString& path, std::shared_ptr<const PcmBuffer> sound) {
    QMutexLocker lock(&mutex_);
    sounds_.insert(path, {std::move(sound), 0});
}

void SimSoundFileDecoder::addContent(const QByteArray& content, std::shared_ptr<const PcmBuffer> sound) {
    QMutexLocker lock(&mutex_);
    byContent_.insert(content, {std::move(sound), 0});
}

void SimSoundFileDecoder::addCounting(const QString& path, double seconds) {
    QMutexLocker lock(&mutex_);
    sounds_.insert(path, {nullptr, seconds});
}

void SimSoundFileDecoder::fail(const QString& path, const QString& description) {
    QMutexLocker lock(&mutex_);
    failures_.insert(path, description);
}

int SimSoundFileDecoder::decodes(const QString& path) const {
    QMutexLocker lock(&mutex_);
    return decodes_.value(path);
}

qint64 SimSoundFileDecoder::largestRead() const {
    QMutexLocker lock(&mutex_);
    return largestRead_;
}

void SimSoundFileDecoder::noteRead(qint64 frames) {
    QMutexLocker lock(&mutex_);
    largestRead_ = std::max(largestRead_, frames);
}

std::shared_ptr<const PcmBuffer> SimSoundFileDecoder::steady(qint16 value, double seconds, PcmFormat format) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->format = format;
    pcm->samples.assign(std::size_t(std::llround(seconds * format.sampleRate)) * format.channels, value);
    return pcm;
}

} // namespace vx
