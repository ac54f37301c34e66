#pragma once
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "platform/SoundFileDecoder.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace vx {

struct Platform;
class DecodeQueue;
class LoopingPcm;

// What play() throws: a missing track or no sound output, with a description for the status line.
using MusicError = MediaError;

// Hold music for the idle screen: a track decoded a few seconds ahead of one audio output, off the
// main thread, and looped from its start without a gap, with volume fades on the main thread's clock.
//
// The track that sounds and the track a change is heading for are kept apart: asking again for
// the pending track leaves the change alone, asking for the sounding one cancels it, and a change
// asked for while the music fades out still starts the new track.
class HoldMusic {
public:
    explicit HoldMusic(const Platform& platform);
    ~HoldMusic();
    HoldMusic(const HoldMusic&) = delete;
    HoldMusic& operator=(const HoldMusic&) = delete;

    // Music is wanted: true while playing or fading in, false from the moment the owner asks for
    // a fade-out. The owner writes it.
    bool isPlaying = false;
    // The owner's level, 0…1; the music sounds at volume squared.
    double volume = 0.5;
    // The track the player sounds or is heading for; none when stopped. Only the player writes it.
    std::optional<QString> url;

    // A failure found after play() returned (the track can't be decoded, the output can't start or
    // broke). isPlaying is already false and the music fading out. Runs on the main thread.
    std::function<void(const QString& description)> onFailure;

    // Plays `file` in a loop, fading in over `fade` seconds to volume squared. The same track that
    // sounds now ramps back up over half the fade; another track first fades the current one out
    // over 0.4 s. Throws MusicError when the file is missing or there is no sound output.
    void play(const QString& file, double fade);
    // Moves the level to `target` over `duration` seconds along a smoothstep curve. A ramp in
    // progress is cancelled and its completion dropped.
    void ramp(double target, double duration, std::function<void()> completion);
    // The completion of the owner's fade-out: stops everything unless music is wanted again.
    void stopPlayback();
    // The output device or its format changed: a wanted track starts again from its beginning.
    void restartAfterConfigurationChange();
    // Sets the level to volume squared at once; a fade-in is led to the new level over the time it
    // has left. A fade-out or a change of track goes on as it was.
    void applyVolume();

    bool fading() const { return fade_.isActive(); }
    double level() const { return level_; }

    // Decoded and not yet played, in seconds of the track that sounds; never more than kAheadSeconds.
    double bufferedSeconds() const;

    // Sound is decoded into this format, this far ahead of the output.
    static constexpr PcmFormat kFormat{48000, 2};
    static constexpr double kAheadSeconds = 4;

private:
    void load(const QString& file);
    void loaded(const QString& file, std::shared_ptr<LoopingPcm> source, const QString& error);
    // Starts the pending track once its first seconds are decoded and the old track has faded out.
    // Throws MediaError.
    void startPendingWhenReady();
    void startPendingOrFail();
    void startFile(const QString& file, std::shared_ptr<LoopingPcm> source, double fade);
    void fadeOutForChange();
    void dropPending();
    void stopNow();
    void fail(const QString& description);
    void outputFailed(int generation, const QString& description);
    // Ramps to volume squared; a new volume changes where it ends.
    void fadeIn(double duration);
    void rampStep();
    void setLevel(double level);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<AudioOutput> output_;
    std::shared_ptr<SoundFileDecoder> decoder_;
    std::unique_ptr<SerialQueue> decoding_;
    std::shared_ptr<DecodeQueue> feed_;

    // Raised whenever what the output plays is thrown away; older notices are ignored.
    int generation_ = 0;
    std::unique_ptr<AudioPlayback> playback_;
    std::shared_ptr<LoopingPcm> source_;
    std::optional<QString> sounding_;
    std::optional<QString> pending_;
    double pendingFade_ = 0;
    bool changing_ = false;    // the sounding track fades out for the pending one
    bool changeFaded_ = false; // ...and has gone silent
    std::set<QString> inFlight_;
    // The pending track, opened and decoded ahead, waiting for the old one to fade out.
    std::optional<std::pair<QString, std::shared_ptr<LoopingPcm>>> prepared_;

    Timer fade_;
    double level_ = 0;
    double rampFrom_ = 0;
    double rampTo_ = 0;
    double rampBegan_ = 0;
    double rampDuration_ = 0;
    double rampNow_ = 0;  // the curve's progress, 0…1, at the last step
    double rampDone_ = 0; // ...when rampFrom_ was taken
    bool rampFollowsVolume_ = false;
    std::function<void()> rampCompletion_;

    Lifetime lifetime_;
};

} // namespace vx
