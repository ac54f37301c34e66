#include "platform/media/FfmpegSoundFileDecoder.h"
#include "platform/media/FfmpegVideoLoopDecoder.h"
#include "platform/media/VideoFileReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace vx {
namespace {

QString resource(const QString& name) {
    return QDir(qEnvironmentVariable("VX_SOURCE_DIR")).filePath("resources/" + name);
}

QString textFile(const QTemporaryDir& dir, const QString& name) {
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write("These are notes, not sound.\n");
    return f.fileName();
}

TEST(SoundFileDecoder, DecodesABuiltInTrackIntoTheAskedFormat) {
    FfmpegSoundFileDecoder decoder;
    const auto pcm = decoder.decode(resource("Music-morning-coffee.m4a"), {48000, 2}, 600);
    EXPECT_EQ(pcm->format, (PcmFormat{48000, 2}));
    EXPECT_NEAR(pcm->seconds(), 1024 * 1000 / 48000.0, 0.05);
    EXPECT_FALSE(pcm->truncated);
    EXPECT_GT(*std::max_element(pcm->samples.begin(), pcm->samples.end()), 8000);

    const auto cut = decoder.decode(resource("Music-clouds.m4a"), {44100, 1}, 2.0);
    EXPECT_EQ(cut->frames(), 2 * 44100);
    EXPECT_TRUE(cut->truncated);
}

TEST(SoundFileDecoder, RefusesFilesWithoutSound) {
    QTemporaryDir dir;
    FfmpegSoundFileDecoder decoder;
    for (const QString& path :
         {textFile(dir, "notes.mp3"), resource("Background-ember.mp4"), dir.filePath("gone.m4a")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_THROW(decoder.decode(path, {48000, 2}, 1), MediaError);
    }
}

// Far longer than ten minutes: read on to its very end, in whatever pieces it is asked for.
TEST(SoundFileDecoder, StreamsALongFileToItsEnd) {
    QTemporaryDir dir;
    const QString path = dir.filePath("long.wav");
    // Each second at its own level: a thousandth of full scale more every second.
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-f", "lavfi", "-i",
                                           "aevalsrc=exprs=floor(t)/1000:s=8000:d=610", "-c:a", "pcm_s16le", path}),
              0);
    FfmpegSoundFileDecoder decoder;
    const auto stream = decoder.open(path, {8000, 1});
    EXPECT_EQ(stream->format(), (PcmFormat{8000, 1}));
    std::vector<qint16> piece(3001);
    qint64 at = 0;
    for (;;) {
        const qint64 got = stream->read(piece.data(), qint64(piece.size()));
        for (qint64 i = 0; i < got; ++i)
            if ((at + i) % 8000 == 4000) // the middle of a second
                ASSERT_NEAR(piece[std::size_t(i)], (at + i) / 8000 * 32.768, 2) << (at + i) / 8000;
        at += got;
        if (got < qint64(piece.size())) break;
    }
    EXPECT_EQ(at, 610 * 8000);
    EXPECT_EQ(stream->read(piece.data(), 10), 0);
}

TEST(VideoFileReader, StartsOverWithoutASeam) {
    VideoFileReader reader(resource("Background-ember.mp4"), QSize(320, 320));
    EXPECT_EQ(reader.frameSize(), QSize(320, 180));
    QImage img;
    double at = 0, last = -1;
    const int frames = 8 * 24 + 12; // past the end of the first pass
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(reader.next(img, at));
        if (last >= 0) ASSERT_NEAR(at - last, 1.0 / 24, 1e-6) << "frame " << i;
        last = at;
    }
    EXPECT_NEAR(reader.passLength(), 8.0, 1e-6);
    EXPECT_EQ(img.size(), QSize(320, 180));
}

TEST(VideoLoopDecoder, FirstFramesFitUprightAndBadFilesFail) {
    QTemporaryDir dir;
    // A phone video: stored wide, red on the left and blue on the right, and marked to be shown tall.
    const QString stored = dir.filePath("stored.mp4");
    const QString turned = dir.filePath("turned.mp4");
    ASSERT_EQ(QProcess::execute("ffmpeg",
                                {"-v", "error", "-filter_complex",
                                 "color=c=red:s=32x32:d=0.2[a];color=c=blue:s=32x32:d=0.2[b];[a][b]hstack",
                                 "-c:v", "libx264", "-pix_fmt", "yuv420p", stored}),
              0);
    ASSERT_EQ(QProcess::execute("ffmpeg", {"-v", "error", "-i", stored, "-c", "copy", "-metadata:s:v:0",
                                           "rotate=90", turned}),
              0);
    FfmpegVideoLoopDecoder decoder;
    EXPECT_EQ(decoder.firstFrame(resource("Background-dusk.mp4"), QSize(100, 100)).size(), QSize(100, 56));
    // Turned the way FFmpeg's own players turn it: the right-hand side on top.
    const QImage upright = decoder.firstFrame(turned, QSize(200, 200));
    ASSERT_EQ(upright.size(), QSize(32, 64));
    EXPECT_GT(upright.pixelColor(16, 4).blue(), 200);
    EXPECT_GT(upright.pixelColor(16, 60).red(), 200);
    EXPECT_THROW(decoder.firstFrame(textFile(dir, "clip.mp4"), QSize(100, 100)), MediaError);
    EXPECT_THROW(decoder.firstFrame(resource("Music-autumn.m4a"), QSize(100, 100)), MediaError);
}

TEST(VideoLoopDecoder, DeliversFramesOnTheMainThreadWhilePlaying) {
    FfmpegVideoLoopDecoder decoder;
    int frames = 0;
    QStringList failures;
    auto loop = decoder.loop(
        resource("Background-ocean.mp4"), QSize(320, 180),
        [&](const QImage& img) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            EXPECT_EQ(img.size(), QSize(320, 180));
            ++frames;
        },
        [&](const MediaError& e) { failures << e.description(); });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(frames, 0); // starts paused
    loop->setPaused(false);
    for (QDeadlineTimer deadline(10000); frames < 5 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(frames, 5);
    loop.reset();
    const int seen = frames;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_EQ(frames, seen); // nothing after the loop is gone

    auto broken = decoder.loop(
        resource("Music-autumn.m4a"), QSize(320, 180), [](const QImage&) {},
        [&](const MediaError& e) { failures << e.description(); });
    for (QDeadlineTimer deadline(10000); failures.isEmpty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(failures, QStringList{"The file “Music-autumn.m4a” has no video Velantrix can play."});
}

} // namespace
} // namespace vx
