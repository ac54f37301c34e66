#include "idle/HoldMusic.h"
#include "platform/Platform.h"
#include "platform/media/FfmpegSoundFileDecoder.h"
#include "platform/media/QtAudioOutput.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

#include "support/MonitorRecorder.h"

namespace vx {
namespace {

using desktoptest::MonitorRecorder;

TEST(HoldMusicDesktop, PlaysThroughTheDefaultOutputAndFallsSilentWhenStopped) {
    Platform platform;
    platform.clock = std::make_shared<SystemClock>();
    platform.audioOutput = std::make_shared<QtAudioOutput>();
    platform.soundDecoder = std::make_shared<FfmpegSoundFileDecoder>();
    platform.makeQueue = [](const QString& label) { return makeThreadQueue(label); };
    HoldMusic music(platform);
    QStringList failures;
    music.onFailure = [&](const QString& d) { failures << d; };

    MonitorRecorder monitor;
    ASSERT_TRUE(monitor.started()) << "parec did not start";
    // The monitor starts late; wait until it delivers the silence of the idle output.
    ASSERT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20));

    music.play(QDir(qEnvironmentVariable("VX_SOURCE_DIR")).filePath("resources/Music-morning-coffee.m4a"),
               0.5);
    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5).value_or(0) > 500; }, 20))
        << "no music on the monitor, peak " << monitor.peakOfLast(0.5).value_or(-1);
    EXPECT_TRUE(failures.isEmpty()) << failures.join("; ").toStdString();

    music.isPlaying = false;
    music.ramp(0, 0.3, [&] { music.stopPlayback(); });
    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20))
        << "still sounding, peak " << monitor.peakOfLast(0.5).value_or(-1);
    EXPECT_FALSE(music.url);
}

} // namespace
} // namespace vx
