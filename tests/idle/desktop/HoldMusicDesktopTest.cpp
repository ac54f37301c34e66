#include "idle/HoldMusic.h"
#include "platform/Platform.h"
#include "platform/media/FfmpegSoundFileDecoder.h"
#include "platform/media/QtAudioOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "support/MonitorRecorder.h"

namespace vx {
namespace {

using desktoptest::MonitorRecorder;

// The music on the real services, and what the default output plays.
struct Rig {
    Platform platform = [] {
        Platform p;
        p.clock = std::make_shared<SystemClock>();
        p.audioOutput = std::make_shared<QtAudioOutput>();
        p.soundDecoder = std::make_shared<FfmpegSoundFileDecoder>();
        p.makeQueue = [](const QString& label) { return makeThreadQueue(label); };
        return p;
    }();
    HoldMusic music{platform};
    QStringList failures;
    MonitorRecorder monitor;
    QTemporaryDir files;

    Rig() {
        music.onFailure = [this](const QString& d) { failures << d; };
    }
    // Five seconds of a 440 Hz tone at an eighth of full scale; empty when ffmpeg failed.
    QString tone() {
        const QString track = files.filePath("tone.wav");
        const int status = QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                                        "sine=frequency=440:sample_rate=48000:duration=5",
                                                        "-ac", "2", track});
        return status == 0 ? track : QString();
    }
    // The monitor starts late: true once it delivers the silence of the idle output.
    bool listening() {
        return monitor.started() &&
               MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20);
    }
};

TEST(HoldMusicDesktop, PlaysThroughTheDefaultOutputAndFallsSilentWhenStopped) {
    Rig rig;
    ASSERT_TRUE(rig.listening());
    HoldMusic& music = rig.music;
    MonitorRecorder& monitor = rig.monitor;

    music.play(QDir(qEnvironmentVariable("VX_SOURCE_DIR")).filePath("resources/Music-morning-coffee.m4a"),
               0.5);
    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5).value_or(0) > 500; }, 20))
        << "no music on the monitor, peak " << monitor.peakOfLast(0.5).value_or(-1);
    EXPECT_TRUE(rig.failures.isEmpty()) << rig.failures.join("; ").toStdString();

    music.isPlaying = false;
    music.ramp(0, 0.3, [&] { music.stopPlayback(); });
    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20))
        << "still sounding, peak " << monitor.peakOfLast(0.5).value_or(-1);
    EXPECT_FALSE(music.url);
}

// A track longer than what is decoded ahead, played past that and round its loop: the output never
// runs dry while the decoding thread keeps up.
TEST(HoldMusicDesktop, KeepsSoundingPastItsBufferAndRoundItsLoop) {
    Rig rig;
    const QString track = rig.tone();
    ASSERT_FALSE(track.isEmpty());
    ASSERT_TRUE(rig.listening());
    HoldMusic& music = rig.music;
    MonitorRecorder& monitor = rig.monitor;
    music.volume = 1;
    music.play(track, 0);
    // The tone's peak is an eighth of full scale.
    ASSERT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.2).value_or(0) > 2000; }, 20));
    // Twelve seconds: three times the buffer, two seams of the five-second track. The decoding
    // stays seconds ahead; what the sound server itself drops on a busy machine is a few
    // milliseconds at most.
    for (int i = 0; i < 24; ++i) {
        MonitorRecorder::waitFor([] { return false; }, 0.5);
        EXPECT_LE(music.bufferedSeconds(), HoldMusic::kAheadSeconds);
        EXPECT_GT(music.bufferedSeconds(), HoldMusic::kAheadSeconds / 2);
    }
    EXPECT_LT(monitor.longestQuietOfLast(11.5, 300).value_or(1), 0.05);
    EXPECT_TRUE(rig.failures.isEmpty()) << rig.failures.join("; ").toStdString();
}

// The presenter turns the volume up while the music still fades in: it ends as loud as the new
// volume says, not at the level it set out for.
TEST(HoldMusicDesktop, AVolumeRaisedDuringTheFadeInIsWhereItEnds) {
    Rig rig;
    const QString track = rig.tone();
    ASSERT_TRUE(rig.listening() && !track.isEmpty());
    rig.music.play(track, 2.5); // to a quarter, at the volume of one half
    ASSERT_TRUE(MonitorRecorder::waitFor([&] { return rig.monitor.peakOfLast(0.1).value_or(0) > 100; }, 20));
    ASSERT_TRUE(rig.music.fading());
    rig.music.volume = 1;
    rig.music.applyVolume();
    MonitorRecorder::waitFor([] { return false; }, 3);
    // At full volume the monitor hears the tone peak near 2900; at the old level it would be near 720.
    EXPECT_GT(rig.monitor.peakOfLast(0.3).value_or(0), 2000);
    EXPECT_TRUE(rig.failures.isEmpty()) << rig.failures.join("; ").toStdString();
}

} // namespace
} // namespace vx
