#pragma once
#include "platform/AudioOutput.h"

#include <map>
#include <optional>
#include <vector>

namespace vx {

// A sound output that plays only when a test pulls: pull() reads the newest playback's source as
// the device would. Callbacks run on the thread that calls the test controls.
class SimAudioOutput final : public AudioOutput {
public:
    std::unique_ptr<AudioPlayback> play(PcmFormat format, std::shared_ptr<PcmSource> source,
                                        FailureHandler onFailure, ChangeHandler onDeviceChange) override;

    // The next play() throws this error.
    void failNextPlay(MediaError error) { nextFailure_ = std::move(error); }
    // Every open playback breaks, or hears that the default device changed.
    void breakPlaybacks(const MediaError& error);
    void changeDevice();

    // `frames` frames of the newest open playback; empty when nothing plays.
    std::vector<qint16> pull(qint64 frames);
    int openPlaybacks() const { return int(playbacks_.size()); }
    // How many playbacks were ever started.
    int started() const { return nextId_; }
    std::optional<PcmFormat> format() const;

private:
    class Playback;
    struct Entry {
        PcmFormat format;
        std::shared_ptr<PcmSource> source;
        FailureHandler onFailure;
        ChangeHandler onDeviceChange;
    };
    template <class Fn> void forEach(Fn fn);

    std::optional<MediaError> nextFailure_;
    int nextId_ = 0;
    std::map<int, Entry> playbacks_;
};

} // namespace vx
