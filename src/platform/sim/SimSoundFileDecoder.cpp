#include "platform/sim/SimSoundFileDecoder.h"

#include <QFileInfo>
#include <cmath>

#include "platform/sim/SimFiles.h"

namespace vx {

std::shared_ptr<const PcmBuffer> SimSoundFileDecoder::decode(const QString& path, PcmFormat format,
                                                             double maxSeconds) {
    QMutexLocker lock(&mutex_);
    ++decodes_[path];
    if (auto it = failures_.constFind(path); it != failures_.constEnd()) throw MediaError(*it);
    auto found = sounds_.value(path);
    if (!found) found = byContent_.value(contentOf(path));
    if (!found)
        throw MediaError(QStringLiteral("The file “%1” couldn't be opened.").arg(QFileInfo(path).fileName()));
    const PcmBuffer& sound = *found;
    if (!(sound.format == format))
        throw MediaError(QStringLiteral("The sim holds this sound in another format."));
    const qint64 most = qint64(std::floor(maxSeconds * format.sampleRate));
    if (sound.frames() <= most) return found;
    auto cut = std::make_shared<PcmBuffer>(sound);
    cut->samples.resize(std::size_t(most * format.channels));
    cut->truncated = true;
    return cut;
}

void SimSoundFileDecoder::add(const QString& path, std::shared_ptr<const PcmBuffer> sound) {
    QMutexLocker lock(&mutex_);
    sounds_.insert(path, std::move(sound));
}

void SimSoundFileDecoder::addContent(const QByteArray& content, std::shared_ptr<const PcmBuffer> sound) {
    QMutexLocker lock(&mutex_);
    byContent_.insert(content, std::move(sound));
}

void SimSoundFileDecoder::fail(const QString& path, const QString& description) {
    QMutexLocker lock(&mutex_);
    failures_.insert(path, description);
}

int SimSoundFileDecoder::decodes(const QString& path) const {
    QMutexLocker lock(&mutex_);
    return decodes_.value(path);
}

std::shared_ptr<const PcmBuffer> SimSoundFileDecoder::steady(qint16 value, double seconds, PcmFormat format) {
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->format = format;
    pcm->samples.assign(std::size_t(std::llround(seconds * format.sampleRate)) * format.channels, value);
    return pcm;
}

} // namespace vx
