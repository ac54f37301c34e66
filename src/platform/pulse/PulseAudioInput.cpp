#include "platform/pulse/PulseAudioInput.h"
#include "platform/pulse/PulseCapture.h"

namespace vx {

PulseAudioInput::PulseAudioInput(QString server, qint64 ownPid)
    : server_(std::move(server)), ownPid_(ownPid) {}

QList<AudioDevice> PulseAudioInput::microphones() {
    try {
        PulseConnection connection(server_, "Velantrix devices");
        return pulseMicrophones(connection, nullptr);
    } catch (const AudioInputError&) {
        return {};
    }
}

QString PulseAudioInput::defaultMicrophone() {
    try {
        PulseConnection connection(server_, "Velantrix devices");
        QString id;
        pulseMicrophones(connection, &id);
        return id;
    } catch (const AudioInputError&) {
        return {};
    }
}

std::unique_ptr<AudioStream> PulseAudioInput::openMicrophone(const QString& deviceId, int sampleRate,
                                                             int channels, ChunkHandler onChunk,
                                                             StopHandler onStop) {
    return std::make_unique<PulseMicrophone>(server_, deviceId, sampleRate, channels, std::move(onChunk),
                                             std::move(onStop));
}

std::unique_ptr<AudioStream> PulseAudioInput::openComputerSound(const ComputerSound& which, int sampleRate,
                                                                int channels, ChunkHandler onChunk,
                                                                StopHandler onStop) {
    return std::make_unique<PulseComputerSound>(server_, ownPid_, which, sampleRate, channels,
                                                std::move(onChunk), std::move(onStop));
}

} // namespace vx
