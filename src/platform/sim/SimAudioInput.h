#pragma once
#include "platform/AudioInput.h"

#include <QMutex>
#include <map>

namespace vx {

// Scripted sound capture: tests list microphones, make opens fail, and feed chunks, which reach
// the open streams' callbacks on the feeding thread.
class SimAudioInput final : public AudioInput {
public:
    QList<AudioDevice> microphones() override;
    QString defaultMicrophone() override;
    std::unique_ptr<AudioStream> openMicrophone(const QString& deviceId, int sampleRate, int channels,
                                                ChunkHandler onChunk, StopHandler onStop) override;
    std::unique_ptr<AudioStream> openComputerSound(const ComputerSound& which, int sampleRate, int channels,
                                                   ChunkHandler onChunk, StopHandler onStop) override;

    void setMicrophones(QList<AudioDevice> devices, QString defaultId);
    // The next open of either kind throws this error.
    void failNextOpen(AudioInputError error);

    // Delivers a chunk to every open microphone stream of `deviceId` (empty: the default's).
    void feedMicrophone(const AudioChunk& chunk, const QString& deviceId = {});
    // Delivers a chunk to every open computer-sound stream taking `fromPid` (none: a stream of
    // some other program than ours, heard by `everything` only).
    void feedComputerSound(const AudioChunk& chunk, std::optional<qint64> fromPid = std::nullopt);
    // Breaks every open stream as the server would.
    void breakStreams(const AudioInputError& error);

    int openStreams() const;
    // What each open computer-sound stream takes now, in the order they were opened.
    std::vector<ComputerSound> computerSoundChoices() const;

private:
    class Stream;
    struct Entry {
        bool microphone = false;
        QString deviceId;
        ComputerSound which;
        ChunkHandler onChunk;
        StopHandler onStop;
    };
    std::unique_ptr<AudioStream> open(Entry entry);

    mutable QMutex mutex_;
    QList<AudioDevice> microphones_;
    QString defaultId_;
    std::optional<AudioInputError> nextFailure_;
    int nextId_ = 0;
    std::map<int, Entry> streams_;
};

} // namespace vx
