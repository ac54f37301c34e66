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

namespace vx {
namespace {

// Records what the default output plays, from its monitor, as 8 kHz mono samples.
class MonitorRecorder {
public:
    static constexpr int kRate = 8000;
    MonitorRecorder() {
        QObject::connect(&parec_, &QProcess::readyReadStandardOutput,
                         [this] { bytes_ += parec_.readAllStandardOutput(); });
        parec_.start("parec", {"--device=@DEFAULT_MONITOR@", "--format=s16le", "--rate=8000", "--channels=1",
                               "--latency-msec=50"});
    }
    ~MonitorRecorder() {
        parec_.kill();
        parec_.waitForFinished(2000);
    }
    bool started() { return parec_.waitForStarted(5000); }
    // The loudest sample of the last `seconds` recorded; none before that much has arrived.
    std::optional<int> peakOfLast(double seconds) const {
        const qsizetype count = qsizetype(seconds * kRate);
        if (bytes_.size() / 2 < count) return std::nullopt;
        const auto* s = reinterpret_cast<const qint16*>(bytes_.constData()) + bytes_.size() / 2 - count;
        int peak = 0;
        for (qsizetype i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(s[i])));
        return peak;
    }
    // Runs the event loop until `done` holds, for at most `seconds`.
    static bool waitFor(const std::function<bool()>& done, double seconds) {
        for (QDeadlineTimer deadline(qint64(seconds * 1000)); !deadline.hasExpired();) {
            if (done()) return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        return done();
    }

private:
    QProcess parec_;
    QByteArray bytes_;
};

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
