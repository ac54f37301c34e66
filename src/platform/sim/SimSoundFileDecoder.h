#pragma once
#include "platform/SoundFileDecoder.h"

#include <QHash>
#include <QMutex>

namespace vx {

// Scripted decoding: tests register the sound of a path, or of any file holding given bytes (such
// as a copy), or the error a path gives. Anything else cannot be opened.
class SimSoundFileDecoder final : public SoundFileDecoder {
public:
    std::unique_ptr<SoundStream> open(const QString& path, PcmFormat format) override;

    void add(const QString& path, std::shared_ptr<const PcmBuffer> sound);
    void addContent(const QByteArray& content, std::shared_ptr<const PcmBuffer> sound);
    // A sound of `seconds` made as it is read, whose every sample holds one more than the whole
    // seconds before it (1, 2, 3…): what an output plays tells how far the track has come, however
    // long it is, and silence stays apart.
    void addCounting(const QString& path, double seconds);
    void fail(const QString& path, const QString& description);
    // How often the path was opened.
    int decodes(const QString& path) const;
    // The most frames one read of any stream asked for.
    qint64 largestRead() const;

    // `seconds` of one constant sample value on every channel: its level shows what an output
    // made of it.
    static std::shared_ptr<const PcmBuffer> steady(qint16 value, double seconds, PcmFormat format = {});

private:
    class Stream;
    struct Sound {
        std::shared_ptr<const PcmBuffer> pcm; // or, without one, counting seconds
        double seconds = 0;
    };
    void noteRead(qint64 frames);

    mutable QMutex mutex_;
    QHash<QString, Sound> sounds_;
    QHash<QByteArray, Sound> byContent_;
    QHash<QString, QString> failures_;
    QHash<QString, int> decodes_;
    qint64 largestRead_ = 0;
};

} // namespace vx
