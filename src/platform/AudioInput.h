#pragma once
#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vx {

// A piece of captured sound: interleaved 32-bit float samples in -1…1.
struct AudioChunk {
    int sampleRate = 48000;
    int channels = 2;
    std::vector<float> samples;
    // Monotonic Clock seconds at which the first frame was heard.
    double at = 0;

    qint64 frames() const { return channels > 0 ? qint64(samples.size()) / channels : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0; }
};

// A sound input the presenter can choose (monitors of playback devices are never offered).
struct AudioDevice {
    QString id;
    QString name;
    bool operator==(const AudioDevice&) const = default;
};

// Why a sound capture could not start or stopped, with a description fit for the status line.
class AudioInputError : public std::runtime_error {
public:
    enum class Code {
        NoServer,   // no sound server to talk to
        NoDevice,   // no microphone, or the chosen one is gone
        Denied,     // the server refused the stream
        Failed,
    };
    AudioInputError(Code code, const QString& description)
        : std::runtime_error(description.toStdString()), code_(code), description_(description) {}
    Code code() const { return code_; }
    QString description() const { return description_; }

private:
    Code code_;
    QString description_;
};

// A build without a sound-server backend has nothing to listen to.
inline AudioInputError noSoundServer() {
    return AudioInputError(
        AudioInputError::Code::NoServer,
        QStringLiteral("Velantrix can't reach a sound server, so there's nothing to listen to."));
}

// Which of the computer's own sound to take.
struct ComputerSound {
    enum class Kind {
        everything,  // every playback stream except this program's own
        application, // only the playback streams of one process (none at all without a pid)
    };
    Kind kind = Kind::everything;
    std::optional<qint64> pid;
    bool operator==(const ComputerSound&) const = default;
};

// One running capture. Destroying it stops delivery: after the destructor returns no callback
// of this stream runs any more.
class AudioStream {
public:
    virtual ~AudioStream() = default;
    // Switches a computer-sound stream to other playback streams without a gap in delivery.
    virtual void setComputerSound(const ComputerSound& which) { (void)which; }
};

// Sound capture from the sound server: microphones and the computer's own playback.
// Callbacks run on a thread of the backend's, never the main thread; they must not block.
class AudioInput {
public:
    using ChunkHandler = std::function<void(AudioChunk)>;
    // The stream broke after it had started; the description is fit for the status line.
    using StopHandler = std::function<void(const AudioInputError&)>;

    virtual ~AudioInput() = default;

    // The microphones, and the id of the server's default one (empty when there is none).
    // May take a round trip to the server; call off the main thread or rarely.
    virtual QList<AudioDevice> microphones() = 0;
    virtual QString defaultMicrophone() = 0;

    // Starts capturing a microphone (`deviceId` empty: the default) or the computer's sound, in
    // the given format. Throws AudioInputError when the capture cannot start.
    virtual std::unique_ptr<AudioStream> openMicrophone(const QString& deviceId, int sampleRate, int channels,
                                                        ChunkHandler onChunk, StopHandler onStop) = 0;
    virtual std::unique_ptr<AudioStream> openComputerSound(const ComputerSound& which, int sampleRate,
                                                           int channels, ChunkHandler onChunk,
                                                           StopHandler onStop) = 0;
};

} // namespace vx
