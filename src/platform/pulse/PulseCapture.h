#pragma once
#include "platform/pulse/PulseConnection.h"
#include "platform/SoundTimeline.h"

#include <map>

namespace vx {

// One record stream that hands its sound, as float frames with the time the server says they
// sounded and the time they arrived, to a handler on the connection's event thread.
class PulseRecord {
public:
    using Frames = std::function<void(const float* samples, qint64 frames, double at, double arrival)>;
    // Connects to `source` (empty: the default). With `sinkInput`, only that playback stream is
    // taken from `source`, which must be the monitor of its sink. Caller holds the lock.
    PulseRecord(PulseConnection& connection, const QString& source, std::optional<uint32_t> sinkInput,
                int sampleRate, int channels, Frames onFrames, std::function<void()> onGone);
    // Caller holds the lock.
    ~PulseRecord();
    PulseRecord(const PulseRecord&) = delete;
    PulseRecord& operator=(const PulseRecord&) = delete;

    // Waits until the stream runs; throws AudioInputError when it does not. Lock held, off the
    // event thread.
    void waitUntilRunning(const QString& what);

private:
    static void readable(pa_stream* stream, size_t, void* self);
    static void stateChanged(pa_stream* stream, void* self);
    PulseConnection& connection_;
    pa_stream* stream_ = nullptr;
    int rate_;
    int channels_;
    Frames onFrames_;
    std::function<void()> onGone_;
    bool running_ = false;
    std::vector<float> held_;
};

// The microphones (sources that are not monitors) and, through `defaultId`, the default one when
// it is a microphone.
QList<AudioDevice> pulseMicrophones(PulseConnection& connection, QString* defaultId);

// A microphone: one source that is not a monitor.
class PulseMicrophone final : public AudioStream {
public:
    PulseMicrophone(const QString& server, const QString& source, int sampleRate, int channels,
                    AudioInput::ChunkHandler onChunk, AudioInput::StopHandler onStop);
    ~PulseMicrophone() override;

private:
    // On the connection's event thread.
    void gather(const float* samples, qint64 frames, double at, double arrival);
    void deliver();

    PulseConnection connection_;
    int rate_;
    int channels_;
    AudioInput::ChunkHandler onChunk_;
    std::unique_ptr<PulseRecord> record_;
    HeardTiming heard_;
    SoundPlacement placement_;
    std::vector<float> gathered_;
    std::optional<double> gatheredAt_;
    double gatheredArrival_ = 0;
    pa_time_event* gathering_ = nullptr;
};

// The computer's own sound: the sum of the monitor streams of the playback streams it takes,
// following streams that come and go. Other programs' streams unless told one process.
class PulseComputerSound final : public AudioStream {
public:
    PulseComputerSound(const QString& server, qint64 ownPid, const ComputerSound& which, int sampleRate,
                       int channels, AudioInput::ChunkHandler onChunk, AudioInput::StopHandler onStop);
    ~PulseComputerSound() override;
    void setComputerSound(const ComputerSound& which) override;

private:
    struct Source;
    void reconcile();
    void apply(const std::map<uint32_t, QString>& wanted);
    void deliver();
    void armTick();
    bool takes(qint64 pid) const;

    PulseConnection connection_;
    qint64 ownPid_;
    ComputerSound which_;
    int rate_;
    int channels_;
    AudioInput::ChunkHandler onChunk_;
    SoundTimeline timeline_;
    std::map<uint32_t, std::unique_ptr<Source>> sources_;
    pa_time_event* tick_ = nullptr;
    bool reconciling_ = false;
    bool reconcileAgain_ = false;
    bool closing_ = false;
};

} // namespace vx
