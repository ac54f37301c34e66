#pragma once
#include "platform/AudioOutput.h"
#include "platform/MediaError.h"

#include <vector>

namespace vx {

// A whole decoded sound in memory.
struct PcmBuffer {
    PcmFormat format;
    std::vector<qint16> samples;
    // The file was longer than the decoder was allowed to keep.
    bool truncated = false;

    qint64 frames() const { return format.channels > 0 ? qint64(samples.size()) / format.channels : 0; }
    double seconds() const { return format.sampleRate > 0 ? double(frames()) / format.sampleRate : 0; }
};

// Decodes the sound of audio files and movies.
class SoundFileDecoder {
public:
    virtual ~SoundFileDecoder() = default;
    // The file's first sound stream converted to `format`, at most `maxSeconds` of it. Blocks for as
    // long as decoding takes: never call it on the main thread. Throws MediaError when the file
    // cannot be opened or holds no sound.
    virtual std::shared_ptr<const PcmBuffer> decode(const QString& path, PcmFormat format,
                                                    double maxSeconds) = 0;
};

} // namespace vx
