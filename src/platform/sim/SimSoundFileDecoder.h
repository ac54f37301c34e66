#pragma once
#include "platform/SoundFileDecoder.h"

#include <QHash>
#include <QMutex>

namespace vx {

// Scripted decoding: tests register the sound of a path, or of any file holding given bytes (such
// as a copy), or the error a path gives. Anything else cannot be opened.
class SimSoundFileDecoder final : public SoundFileDecoder {
public:
    std::shared_ptr<const PcmBuffer> decode(const QString& path, PcmFormat format,
                                            double maxSeconds) override;

    void add(const QString& path, std::shared_ptr<const PcmBuffer> sound);
    void addContent(const QByteArray& content, std::shared_ptr<const PcmBuffer> sound);
    void fail(const QString& path, const QString& description);
    int decodes(const QString& path) const;

    // `seconds` of one constant sample value on every channel: its level shows what an output
    // made of it.
    static std::shared_ptr<const PcmBuffer> steady(qint16 value, double seconds, PcmFormat format = {});

private:
    mutable QMutex mutex_;
    QHash<QString, std::shared_ptr<const PcmBuffer>> sounds_;
    QHash<QByteArray, std::shared_ptr<const PcmBuffer>> byContent_;
    QHash<QString, QString> failures_;
    QHash<QString, int> decodes_;
};

} // namespace vx
