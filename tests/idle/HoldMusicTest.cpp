#include "IdleRig.h"
#include "idle/HoldMusic.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Tracks are steady levels, so what the output plays tells which track sounds and how loud.
constexpr qint16 kA = 10000;
constexpr qint16 kB = -20000;

struct HoldMusicFixture : ::testing::Test, IdleRig {
    std::unique_ptr<HoldMusic> music;
    QString a, b;
    QStringList failures;

    void SetUp() override {
        music = std::make_unique<HoldMusic>(platform());
        music->onFailure = [this](const QString& d) { failures << d; };
        a = track("a.m4a", kA);
        b = track("b.m4a", kB);
    }
    QString track(const QString& name, qint16 level) {
        const QString path = QDir(sim.mediaFolder()).filePath(name);
        QFile(path).open(QIODevice::WriteOnly);
        sim.soundDecoder->add(path, SimSoundFileDecoder::steady(level, 1.0));
        return path;
    }
    // Decoding finishes and its result reaches the main thread.
    void decode() { settle(); }
    void advance(double seconds) { sim.clock->advanceInSteps(seconds, 1.0 / 60); }
    // The sample the output plays now (after the level has settled within one pull).
    int heard() {
        sim.audioOutput->pull(64);
        const auto s = sim.audioOutput->pull(64);
        return s.empty() ? 0 : s.back();
    }
    // What the owner does to stop: ask for a fade-out that ends in stopPlayback.
    void fadeOut() {
        music->isPlaying = false;
        HoldMusic* m = music.get();
        music->ramp(0, 1.5, [m] { m->stopPlayback(); });
    }
};

TEST_F(HoldMusicFixture, FadesInToVolumeSquaredAndLoopsWithoutAGap) {
    music->play(a, 2.5);
    EXPECT_EQ(heard(), 0); // still decoding
    decode();
    advance(1.25);
    EXPECT_NEAR(heard(), kA * 0.125, 60); // halfway along the smoothstep to 0.25
    advance(1.3);
    EXPECT_EQ(heard(), kA / 4);
    // Three seconds of a one-second track, every sample at the same level: no gap at the seam.
    const auto samples = sim.audioOutput->pull(3 * 48000);
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](qint16 v) { return v == kA / 4; }));
    EXPECT_EQ(sim.audioOutput->format(), (PcmFormat{48000, 2}));
}

TEST_F(HoldMusicFixture, FadeOutStopsUnlessWantedAgain) {
    music->play(a, 2.5);
    decode();
    advance(3);
    fadeOut();
    advance(0.75);
    EXPECT_NEAR(heard(), kA * 0.125, 60);
    // Wanted again during the fade-out: the same track ramps back up over half the fade.
    music->play(a, 2.5);
    advance(1.3);
    EXPECT_EQ(heard(), kA / 4);
    EXPECT_EQ(sim.audioOutput->started(), 1);

    fadeOut();
    advance(1.6);
    EXPECT_EQ(sim.audioOutput->openPlaybacks(), 0);
    EXPECT_FALSE(music->url);
    // Nothing of the track is kept: playing again opens it afresh.
    music->play(a, 2.5);
    decode();
    advance(2.6);
    EXPECT_EQ(heard(), kA / 4);
}

// The owner's volume control moved while the music fades in or out.
TEST_F(HoldMusicFixture, AVolumeChangedDuringAFadeMovesWhereTheFadeInEnds) {
    // The biggest change of level from one step to the next over `seconds`.
    const auto steepest = [this](double seconds) {
        double most = 0;
        for (int i = 0; i < std::lround(seconds * 60); ++i) {
            const double before = music->level();
            sim.clock->advance(1.0 / 60);
            most = std::max(most, std::abs(music->level() - before));
        }
        return most;
    };
    const auto setVolume = [this](double v) {
        music->volume = v;
        music->applyVolume();
    };
    struct Case {
        bool backUp; // ramping back up from a fade-out, over half the fade
        double volume;
    };
    for (const Case& c : std::vector<Case>{{false, 0.8}, {false, 0.2}, {true, 0.8}}) {
        SCOPED_TRACE(testing::Message() << "back up " << c.backUp << ", to " << c.volume);
        music->volume = 0.5;
        music->play(a, 2.5);
        decode();
        double fade = 2.5;
        if (c.backUp) {
            advance(3);
            fadeOut();
            advance(0.75);
            music->play(a, 2.5);
            fade = 1.25;
        }
        advance(fade / 2);
        const double reached = music->level();
        setVolume(c.volume);
        // On from the level reached, without a jump, and done when the fade was due to end.
        EXPECT_EQ(music->level(), reached);
        const double target = c.volume * c.volume;
        EXPECT_LT(steepest(fade / 2 + 0.05), std::abs(target - reached) / 5);
        EXPECT_FALSE(music->fading());
        EXPECT_NEAR(heard(), kA * target, 1);
        fadeOut();
        advance(1.6);
        ASSERT_FALSE(music->url);
    }

    // A fade-out still ends in silence and stops.
    music->volume = 0.5;
    music->play(a, 2.5);
    decode();
    advance(3);
    fadeOut();
    advance(0.75);
    const double falling = music->level();
    setVolume(0.8);
    advance(0.4);
    EXPECT_LT(music->level(), falling);
    advance(0.4);
    EXPECT_FALSE(music->url);
    EXPECT_EQ(sim.audioOutput->openPlaybacks(), 0);
}

TEST_F(HoldMusicFixture, AnotherTrackFollowsAShortFadeOut) {
    music->play(a, 2.5);
    decode();
    advance(3);
    music->play(b, 2.5);
    EXPECT_EQ(music->url.value_or("").toStdString(), b.toStdString());
    decode();
    advance(0.2);
    EXPECT_NEAR(heard(), kA * 0.125, 60);
    advance(3);
    EXPECT_EQ(heard(), kB / 4);
}

// The sounding and the pending track stay apart while a change or a fade-out is under way.
TEST_F(HoldMusicFixture, RequestsDuringAChange) {
    const struct {
        const char* name;
        std::function<void(HoldMusicFixture&)> meanwhile;
        qint16 endsOn;
    } cases[] = {
        {"the pending track again", [](HoldMusicFixture& f) { f.music->play(f.b, 2.5); }, kB},
        {"the sounding track again", [](HoldMusicFixture& f) { f.music->play(f.a, 2.5); }, kA},
        {"stopped, then the pending track",
         [](HoldMusicFixture& f) {
             f.fadeOut();
             f.advance(0.1);
             f.music->play(f.b, 2.5);
         },
         kB},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        music->play(a, 2.5);
        decode();
        advance(3);
        music->play(b, 2.5);
        decode();
        advance(0.2);
        c.meanwhile(*this);
        advance(5);
        EXPECT_EQ(heard(), c.endsOn / 4);
        EXPECT_EQ(music->url.value_or("").toStdString(), (c.endsOn == kA ? a : b).toStdString());
        EXPECT_TRUE(music->isPlaying);
    }
}

TEST_F(HoldMusicFixture, ANewTrackAskedForDuringTheFadeOutStarts) {
    music->play(a, 2.5);
    decode();
    advance(3);
    fadeOut();
    advance(0.5);
    music->play(b, 2.5);
    decode();
    advance(3);
    EXPECT_EQ(heard(), kB / 4);
    EXPECT_EQ(sim.audioOutput->openPlaybacks(), 1);
}

TEST_F(HoldMusicFixture, ADeviceChangeRestartsWhatIsWanted) {
    music->play(a, 2.5);
    decode();
    advance(3);
    sim.audioOutput->changeDevice();
    decode();
    EXPECT_EQ(sim.audioOutput->started(), 2);
    EXPECT_EQ(heard(), 0); // from the start again, fading in over half a second
    advance(0.6);
    EXPECT_EQ(heard(), kA / 4);

    fadeOut();
    advance(1.6);
    sim.audioOutput->changeDevice();
    EXPECT_EQ(sim.audioOutput->started(), 2);
}

TEST_F(HoldMusicFixture, FailuresStopTheMusicAndSayWhy) {
    EXPECT_THROW(music->play(QDir(sim.mediaFolder()).filePath("gone.m4a"), 2.5), MusicError);
    EXPECT_FALSE(music->isPlaying);

    sim.soundDecoder->fail(a, "The file “a.m4a” has no sound Velantrix can play.");
    music->play(a, 2.5);
    decode();
    EXPECT_EQ(failures, QStringList{"The file “a.m4a” has no sound Velantrix can play."});
    EXPECT_FALSE(music->isPlaying);
    EXPECT_FALSE(music->url);

    music->play(b, 2.5);
    decode();
    advance(3);
    sim.audioOutput->breakPlaybacks(MediaError("The sound output stopped working."));
    EXPECT_EQ(failures.last(), "The sound output stopped working.");
    EXPECT_FALSE(music->isPlaying);
    EXPECT_EQ(sim.audioOutput->openPlaybacks(), 0);

    // An output that cannot start.
    sim.audioOutput->failNextPlay(MediaError("No sound output is available."));
    music->play(b, 2.5);
    decode();
    EXPECT_EQ(failures.last(), "No sound output is available.");
    EXPECT_FALSE(music->isPlaying);
    EXPECT_EQ(sim.audioOutput->openPlaybacks(), 0);
}

// A track far longer than ten minutes plays on to its end and starts over, with no more than a
// few seconds of it decoded at any time.
TEST_F(HoldMusicFixture, ALongTrackPlaysWholeFromAFewSecondsOfBuffer) {
    constexpr int kSeconds = 700;
    const QString long_ = QDir(sim.mediaFolder()).filePath("long.m4a");
    QFile(long_).open(QIODevice::WriteOnly);
    sim.soundDecoder->addCounting(long_, kSeconds);
    music->volume = 1;
    music->play(long_, 0);
    decode();
    const qint64 rate = HoldMusic::kFormat.sampleRate;
    // Each pull is a second of sound; the decode queue runs between pulls. A sample holds 1 + the
    // whole seconds played before it.
    auto second = [&] {
        const auto s = sim.audioOutput->pull(rate);
        settle();
        EXPECT_LE(music->bufferedSeconds(), HoldMusic::kAheadSeconds);
        return std::pair{int(s.front()), int(s.back())};
    };
    for (int n = 0; n < kSeconds; ++n) {
        const auto [first, last] = second();
        if (n > 0) ASSERT_EQ(first, n + 1) << n; // the very first sample is still on its way up
        ASSERT_EQ(last, n + 1) << n;
    }
    // From the end straight to the start.
    EXPECT_EQ(second(), std::pair(1, 1));
    EXPECT_LE(sim.soundDecoder->largestRead(), qint64(HoldMusic::kAheadSeconds * rate));
    EXPECT_EQ(sim.soundDecoder->decodes(long_), 2);

    // Decoding that falls behind gives silence, and the track goes on where it was.
    const auto ahead = sim.audioOutput->pull(qint64(HoldMusic::kAheadSeconds + 1) * rate);
    EXPECT_EQ(ahead[std::size_t(HoldMusic::kAheadSeconds * rate * 2) - 1], 1 + int(HoldMusic::kAheadSeconds));
    EXPECT_EQ(ahead.back(), 0);
    settle();
    EXPECT_EQ(second().first, 2 + int(HoldMusic::kAheadSeconds));
}

// A file that cannot be opened for another pass ends the music after what was decoded.
TEST_F(HoldMusicFixture, ATrackThatCannotBeOpenedAgainEndsQuietly) {
    music->play(a, 0);
    decode();
    sim.soundDecoder->fail(a, "The file “a.m4a” couldn't be opened.");
    for (int i = 0; i < 3; ++i) {
        sim.audioOutput->pull(48000);
        settle();
    }
    EXPECT_EQ(heard(), kA / 4);
    sim.audioOutput->pull(3 * 48000);
    settle();
    EXPECT_EQ(heard(), 0);
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace
} // namespace vx
