#pragma once
#include "platform/MediaError.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

namespace vx {

// Interleaved signed 16-bit samples.
struct PcmFormat {
    int sampleRate = 48000;
    int channels = 2;
    bool operator==(const PcmFormat&) const = default;
};

// Sound an output pulls from its own thread. read() must not block.
class PcmSource {
public:
    virtual ~PcmSource() = default;
    // Writes up to `frames` frames into `out`; fewer means the sound has ended.
    virtual qint64 read(qint16* out, qint64 frames) = 0;
};

// One running playback. Destroying it stops the sound; after the destructor returns none of its
// callbacks runs any more.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
};

// Plays sound on the default output device, pulled from memory.
class AudioOutput {
public:
    // The output could not start, or broke while playing.
    using FailureHandler = std::function<void(const MediaError&)>;
    // The default output device, or its format, changed under a running playback.
    using ChangeHandler = std::function<void()>;

    virtual ~AudioOutput() = default;
    // Starts pulling `source` at once. Callbacks run on the main thread. Throws MediaError when
    // there is no output at all; later failures arrive through onFailure.
    virtual std::unique_ptr<AudioPlayback> play(PcmFormat format, std::shared_ptr<PcmSource> source,
                                                FailureHandler onFailure, ChangeHandler onDeviceChange) = 0;
};

} // namespace vx
