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

// One pass through a file's sound, decoded as it is read, so a long file never sits in memory whole.
// Used by one thread at a time; reading blocks for as long as decoding takes.
class SoundStream {
public:
    virtual ~SoundStream() = default;
    virtual PcmFormat format() const = 0;
    // Decodes up to `frames` frames into `out`; fewer only where the sound ends, none after that.
    // Throws MediaError when the file cannot be read on.
    virtual qint64 read(qint16* out, qint64 frames) = 0;
};

// Decodes the sound of audio files and movies.
class SoundFileDecoder {
public:
    virtual ~SoundFileDecoder() = default;
    // The file's first sound stream from its start, converted to `format`. Opening reads the file's
    // headers: never call it on the main thread. Throws MediaError when the file cannot be opened or
    // holds no sound.
    virtual std::unique_ptr<SoundStream> open(const QString& path, PcmFormat format) = 0;

    // At most `maxSeconds` of the sound, in memory. Blocks; throws MediaError as open() does, and
    // when the file gives no sound at all.
    std::shared_ptr<const PcmBuffer> decode(const QString& path, PcmFormat format, double maxSeconds);
};

} // namespace vx
