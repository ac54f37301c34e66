#include "platform/SoundFileDecoder.h"

#include <QFileInfo>
#include <cmath>

namespace vx {

std::shared_ptr<const PcmBuffer> SoundFileDecoder::decode(const QString& path, PcmFormat format,
                                                          double maxSeconds) {
    const std::unique_ptr<SoundStream> stream = open(path, format);
    auto pcm = std::make_shared<PcmBuffer>();
    pcm->format = format;
    const qint64 most = qint64(std::floor(std::max(0.0, maxSeconds) * format.sampleRate));
    // In pieces of a second, so a short file takes no more than it needs.
    const qint64 piece = std::max(1, format.sampleRate);
    qint64 frames = 0;
    while (frames < most) {
        const qint64 want = std::min(piece, most - frames);
        pcm->samples.resize(std::size_t((frames + want) * format.channels));
        const qint64 got = stream->read(pcm->samples.data() + frames * format.channels, want);
        frames += got;
        if (got < want) break;
    }
    pcm->samples.resize(std::size_t(frames * format.channels));
    if (frames == most) {
        std::vector<qint16> probe(std::size_t(std::max(1, format.channels)));
        pcm->truncated = stream->read(probe.data(), 1) > 0;
    }
    if (frames == 0 && most > 0)
        throw MediaError(
            QStringLiteral("The file “%1” has no sound Velantrix can play.").arg(QFileInfo(path).fileName()));
    pcm->samples.shrink_to_fit();
    return pcm;
}

} // namespace vx
