#pragma once
#include "platform/AudioInput.h"

#include <QCoreApplication>

namespace vx {

// Sound capture from a PulseAudio server (or a server that speaks its protocol). Each stream has
// its own connection and event thread, on which its callbacks run.
class PulseAudioInput final : public AudioInput {
public:
    // `server` empty: the session's server. `ownPid`: this program, whose playback the computer's
    // sound leaves out.
    explicit PulseAudioInput(QString server = {}, qint64 ownPid = QCoreApplication::applicationPid());

    QList<AudioDevice> microphones() override;
    QString defaultMicrophone() override;
    std::unique_ptr<AudioStream> openMicrophone(const QString& deviceId, int sampleRate, int channels,
                                                ChunkHandler onChunk, StopHandler onStop) override;
    std::unique_ptr<AudioStream> openComputerSound(const ComputerSound& which, int sampleRate, int channels,
                                                   ChunkHandler onChunk, StopHandler onStop) override;

private:
    QString server_;
    qint64 ownPid_;
};

} // namespace vx
