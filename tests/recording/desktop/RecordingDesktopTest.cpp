// A recording on the test desktop: generated stage frames, the sine microphone and another
// program's tone, two chapters, the finishing pass, and what ffprobe makes of the result.
#include "platform/media/FfmpegMovieService.h"
#include "platform/media/MovieProbe.h"
#include "platform/pulse/PulseAudioInput.h"
#include "platform/pulse/Tone.h"
#include "recording/StageRecorder.h"
#include "support/DesktopKit.h"

#include <QPainter>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::desktoptest;
using namespace vx::movietest;

namespace {
Platform linuxServices() {
    Platform p;
    p.clock = std::make_shared<SystemClock>();
    p.audioInput = std::make_shared<PulseAudioInput>();
    p.movies = std::make_shared<FfmpegMovieService>();
    p.makeQueue = [](const QString& label) { return makeThreadQueue(label); };
    return p;
}

QImage stage(int n) {
    QImage img(1280, 720, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromHsv((n * 3) % 360, 180, 200));
    QPainter p(&img);
    p.fillRect(QRect((n * 12) % 1180, 300, 100, 100), Qt::white);
    p.drawText(QPoint(40, 60), QString("Frame %1").arg(n));
    return img;
}
} // namespace

TEST(RecordingDesktop, RecordsTheStageWithSoundAndChapters) {
    Tone tone(440);
    const Platform platform = linuxServices();
    QTemporaryDir temp;
    StageRecorder recorder(platform, temp.path());
    QStringList failures;
    recorder.onFailure = [&](const QString& m) { failures << m; };
    std::optional<QString> note;
    await([](StageRecorder& r, std::optional<QString>* out) -> QCoro::Task<> {
        *out = co_await r.start(QSizeF(640, 360), 2, true, {}, true, SoundChoice::all(), 30);
    }(recorder, &note));
    EXPECT_FALSE(note) << note->toStdString();

    const double begin = platform.clock->now();
    double firstFrame = 0;
    int n = 0;
    bool slides = false, demo = false;
    for (double t = 0; t < 4.5; t = platform.clock->now() - begin) {
        if (n == 0) firstFrame = platform.clock->now();
        recorder.appendFrame(stage(n++), platform.clock->now());
        if (!slides && t > 1.5) {
            recorder.markChapter("Slides");
            slides = true;
        }
        if (!demo && t > 3.0) {
            recorder.markChapter("Demo");
            // Only the tone's program from here on, on the same track.
            await(recorder.changeSound(SoundChoice::of({"tone", tone.pid(), "tone", {}})));
            demo = true;
        }
        settle(15);
    }
    const double length = platform.clock->now() - firstFrame; // the last frame lasts until the stop
    std::optional<StageRecorder::Stopped> stopped;
    await(
        [](StageRecorder& r, std::optional<StageRecorder::Stopped>* out) -> QCoro::Task<> {
            out->emplace(co_await r.stop());
        }(recorder, &stopped),
        60000);
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    ASSERT_TRUE(stopped && stopped->movie);
    EXPECT_FALSE(stopped->message) << stopped->message->toStdString();

    const QJsonObject p = probe(*stopped->movie);
    const auto video = streams(p, "video");
    const auto audio = streams(p, "audio");
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(audio.size(), 1); // the microphone and the computer's sound, mixed
    EXPECT_EQ(video[0].toObject()["codec_name"].toString(), "h264");
    EXPECT_EQ(video[0].toObject()["width"].toInt(), 1280);
    EXPECT_EQ(video[0].toObject()["height"].toInt(), 720);
    EXPECT_GT(video[0].toObject()["nb_read_packets"].toString().toInt(), 60);
    EXPECT_EQ(audio[0].toObject()["codec_name"].toString(), "aac");
    EXPECT_EQ(audio[0].toObject()["sample_rate"].toString(), "48000");
    EXPECT_EQ(audio[0].toObject()["channels"].toInt(), 2);
    EXPECT_NEAR(p["format"].toObject()["duration"].toString().toDouble(), length, 0.3);
    EXPECT_GT(soundLevel(*stopped->movie), -20.0); // the sine microphone at least

    const auto chapters = p["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 3);
    const QStringList titles{"Start", "Slides", "Demo"};
    const double starts[] = {0, 1.5, 3.0};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject c = chapters[i].toObject();
        EXPECT_EQ(c["tags"].toObject()["title"].toString(), titles[i]);
        EXPECT_NEAR(c["start_time"].toString().toDouble(), starts[i], 0.25) << i;
    }
    EXPECT_NEAR(chapters[2].toObject()["end_time"].toString().toDouble(), length, 0.3);
}
