#include "platform/media/MovieProbe.h"
#include "platform/media/FfmpegMovieService.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vx;
using namespace vx::movietest;

namespace {

constexpr double kStart = 500.0; // the session's start on the clock

QImage frame(int n, QSize size = {320, 180}) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor::fromHsv((n * 17) % 360, 200, 220));
    QPainter(&img).fillRect(QRect((n * 7) % size.width(), size.height() / 3, 40, 40), Qt::white);
    return img;
}

AudioChunk tone(double at, double hertz, double seconds = 0.02) {
    AudioChunk c;
    c.at = at;
    const int frames = int(std::lround(seconds * 48000));
    for (int i = 0; i < frames; ++i) {
        const float v = float(0.25 * std::sin(2 * M_PI * hertz * (at + double(i) / 48000)));
        c.samples.push_back(v);
        c.samples.push_back(v);
    }
    return c;
}

// Writes `seconds` of a changing picture at 10 fps, with a tone on each of `sounding` tracks.
struct Recording {
    QTemporaryDir dir;
    QString path = dir.filePath("live.mov");
    FfmpegMovieService movies;
    bool write(double seconds, int tracks, std::vector<int> sounding) {
        auto w = movies.createWriter(path, {{320, 180}, 10, 320 * 180 * 4, tracks});
        w->startSession(kStart);
        for (int i = 0; i * 0.1 < seconds; ++i) {
            while (!w->pictureReady())
                QThread::msleep(1);
            w->appendPicture(frame(i), kStart + i * 0.1);
            for (double t = i * 0.1; t < (i + 1) * 0.1 - 1e-9; t += 0.02)
                for (int track : sounding) {
                    while (!w->soundReady(track))
                        QThread::msleep(1);
                    w->appendSound(track, tone(kStart + t, track == 0 ? 440 : 1000));
                }
        }
        return w->finish(kStart + seconds + 0.5);
    }
};

} // namespace

TEST(MovieService, LiveMovieIsPrivateAndPlayable) {
    Recording r;
    ASSERT_TRUE(r.write(2.0, 1, {0}));
    struct stat st;
    ASSERT_EQ(stat(QFile::encodeName(r.path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const auto summary = r.movies.inspect(r.path);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->soundTracks, 1);
    EXPECT_EQ(summary->filledSoundTracks, 1);
    EXPECT_NEAR(summary->duration, 2.5, 0.05); // the last frame lasts until the end
    const QJsonObject p = probe(r.path);
    const auto video = streams(p, "video");
    const auto audio = streams(p, "audio");
    ASSERT_EQ(video.size(), 1);
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(video[0].toObject()["codec_name"].toString(), "h264");
    EXPECT_EQ(video[0].toObject()["width"].toInt(), 320);
    EXPECT_EQ(video[0].toObject()["height"].toInt(), 180);
    EXPECT_EQ(audio[0].toObject()["codec_name"].toString(), "aac");
    EXPECT_EQ(audio[0].toObject()["sample_rate"].toString(), "48000");
    EXPECT_EQ(audio[0].toObject()["channels"].toInt(), 2);

    // The file is never taken over: a second writer on the same path fails, as does a missing folder.
    EXPECT_THROW(r.movies.createWriter(r.path, {{320, 180}, 10, 100000, 0}), MovieError);
    EXPECT_THROW(r.movies.createWriter(r.dir.filePath("gone/x.mov"), {{320, 180}, 10, 100000, 0}),
                 MovieError);
    EXPECT_THROW(r.movies.createWriter(r.dir.filePath("odd.mov"), {{321, 180}, 10, 100000, 0}), MovieError);
}

TEST(MovieService, AMovieCutShortStillPlaysAndFinishes) {
    Recording r;
    ASSERT_TRUE(r.write(4.0, 1, {0}));
    QFile f(r.path);
    ASSERT_TRUE(f.resize(f.size() / 2)); // as a crash would leave it
    const auto summary = r.movies.inspect(r.path);
    ASSERT_TRUE(summary);
    EXPECT_GT(summary->duration, 1.0);
    EXPECT_LT(summary->duration, 4.0);
    const QString out = r.dir.filePath("finished.mov");
    r.movies.rewrite(r.path, out, {{0, 1, "Start"}});
    EXPECT_EQ(probe(out)["chapters"].toArray().size(), 1);
}

TEST(MovieService, FinishingMixesTwoTracksCopiesThePictureAndAddsChapters) {
    Recording r;
    ASSERT_TRUE(r.write(3.0, 2, {0, 1}));
    const QString out = r.dir.filePath("finished.mov");
    r.movies.rewrite(r.path, out, {{0, 1.2, "Start"}, {1.2, 3.5, "Über die Brücke"}});
    const QJsonObject before = probe(r.path), after = probe(out);
    const auto audio = streams(after, "audio");
    ASSERT_EQ(audio.size(), 1);
    EXPECT_EQ(audio[0].toObject()["codec_name"].toString(), "aac");
    EXPECT_EQ(audio[0].toObject()["sample_rate"].toString(), "48000");
    EXPECT_NEAR(audio[0].toObject()["bit_rate"].toString().toDouble(), 160000, 30000);
    EXPECT_EQ(streams(after, "video")[0].toObject()["nb_read_packets"],
              streams(before, "video")[0].toObject()["nb_read_packets"]);
    // Two tones of 0.25 each: about -12 dB together, -15 dB alone.
    EXPECT_NEAR(soundLevel(out), -12.0, 1.0);
    const auto chapters = after["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), "Über die Brücke");
    EXPECT_NEAR(chapters[1].toObject()["start_time"].toString().toDouble(), 1.2, 0.01);
    EXPECT_NEAR(chapters[1].toObject()["end_time"].toString().toDouble(), 3.5, 0.01);
}

TEST(MovieService, EmptySoundTracksAreLeftOut) {
    struct Case {
        std::vector<int> sounding;
        int audioStreams;
    };
    for (const Case& c : {Case{{1}, 1}, Case{{}, 0}}) {
        Recording r;
        ASSERT_TRUE(r.write(2.0, 2, c.sounding));
        const auto summary = r.movies.inspect(r.path);
        ASSERT_TRUE(summary);
        EXPECT_EQ(summary->soundTracks, 2);
        EXPECT_EQ(summary->filledSoundTracks, int(c.sounding.size()));
        const QString out = r.dir.filePath("finished.mov");
        r.movies.rewrite(r.path, out, {});
        const auto audio = streams(probe(out), "audio");
        ASSERT_EQ(audio.size(), c.audioStreams);
        // The one tone, copied: -15 dB over its 2 s, -16 dB with the half second of silence after.
        if (c.audioStreams) EXPECT_NEAR(soundLevel(out), -16.0, 0.5);
    }
}

TEST(MovieService, FinishingFailsCleanly) {
    Recording r;
    ASSERT_TRUE(r.write(1.0, 1, {0}));
    const QString out = r.dir.filePath("finished.mov");
    QFile(out).open(QIODevice::WriteOnly); // taken: never overwritten
    EXPECT_THROW(r.movies.rewrite(r.path, out, {}), MovieError);
    EXPECT_EQ(QFile(out).size(), 0);
    EXPECT_THROW(r.movies.rewrite(r.dir.filePath("missing.mov"), r.dir.filePath("other.mov"), {}),
                 MovieError);
    EXPECT_FALSE(QFile::exists(r.dir.filePath("other.mov")));
    EXPECT_FALSE(r.movies.inspect(r.dir.filePath("missing.mov")));
}
