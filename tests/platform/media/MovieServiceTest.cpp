#include "platform/media/MovieBoxes.h"
#include "platform/media/MovieProbe.h"
#include "platform/media/FfmpegMovieService.h"
#include "platform/media/MovieEncoder.h"

#include <QPainter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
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
        // Waits for room; false once the writer has failed.
        const auto room = [&w](const std::function<bool()>& ready) {
            while (!ready())
                if (w->status() == MovieWriter::Status::writing)
                    QThread::msleep(1);
                else
                    return false;
            return true;
        };
        w->startSession(kStart);
        for (int i = 0; i * 0.1 < seconds; ++i) {
            if (!room([&] { return w->pictureReady(); })) break;
            w->appendPicture(frame(i), kStart + i * 0.1);
            for (double t = i * 0.1; t < (i + 1) * 0.1 - 1e-9; t += 0.02)
                for (int track : sounding)
                    if (room([&] { return w->soundReady(track); }))
                        w->appendSound(track, tone(kStart + t, track == 0 ? 440 : 1000));
        }
        return w->finish(kStart + seconds + 0.5);
    }
};

QList<MovieBox> topLevel(const QString& path) {
    return readMovie(path);
}

qint64 fileSize(const QString& path) {
    return QFileInfo(path).size();
}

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

// A sound server may hand over seconds of sound at once: the encoder takes a picture ahead of the
// sound waiting before it, so the burst never keeps the next frame out. Not ahead of sound that
// ended well before the picture, though: an encoder behind the pictures still comes to the sound.
// Everything else keeps its order.
TEST(MovieService, TheEncoderTakesAPictureAheadOfWaitingSound) {
    using K = MovieEncoder::Job::Kind;
    struct Waiting {
        K kind;
        double at = 0;      // a picture's time, or when a sound starts
        double seconds = 0; // a sound's length
    };
    struct Case {
        std::vector<Waiting> waiting;
        std::ptrdiff_t next;
    };
    const Case cases[] = {
        {{{K::sound}, {K::sound}, {K::sound}, {K::picture}, {K::sound}}, 3},
        {{{K::picture}, {K::sound}, {K::picture}}, 0},
        {{{K::start}, {K::sound}, {K::picture}}, 0},
        {{{K::sound}, {K::sound}, {K::finish}}, 0},
        {{{K::sound}}, 0},
        {{{K::sound, 8.0, 2.0}, {K::picture, 10.0}}, 1},                          // a burst up to now
        {{{K::sound, 9.6, 0.02}, {K::sound, 9.62, 0.02}, {K::picture, 10.0}}, 2}, // just behind
        {{{K::sound, 9.0, 0.02}, {K::sound, 9.02, 0.02}, {K::picture, 10.0}}, 0}, // far behind
    };
    for (const Case& c : cases) {
        std::deque<MovieEncoder::Job> jobs;
        for (const Waiting& w : c.waiting) {
            MovieEncoder::Job job{w.kind, w.kind == K::sound ? 0 : w.at};
            job.chunk.at = w.at;
            job.chunk.samples.assign(std::size_t(w.seconds * job.chunk.sampleRate) * 2, 0.0f);
            jobs.push_back(job);
        }
        EXPECT_EQ(MovieEncoder::nextJob(jobs) - jobs.begin(), c.next) << &c - cases;
    }
}

// A crash leaves the live movie cut anywhere: what is kept is whole fragments, which play to the end
// without an error, and finish as usual.
TEST(MovieService, AMovieCutShortKeepsItsWholeFragments) {
    Recording whole;
    ASSERT_TRUE(whole.write(4.0, 1, {0}));
    const QList<MovieBox> boxes = topLevel(whole.path);
    std::vector<qint64> fragmentEnds; // where each whole fragment ends
    qint64 moovEnd = 0, thirdMoof = 0;
    for (const MovieBox& b : boxes) {
        if (b.type == "moov") moovEnd = b.offset + b.size;
        if (b.type == "mdat") fragmentEnds.push_back(b.offset + b.size);
        if (b.type == "moof" && fragmentEnds.size() == 2) thirdMoof = b.offset;
    }
    ASSERT_GE(fragmentEnds.size(), 3u);
    struct Case {
        const char* what;
        qint64 cut;
        bool kept;
        qint64 keptTo;
        bool picture;
    };
    const Case cases[] = {
        {"in the media data of the third fragment", fragmentEnds[2] - 100, true, fragmentEnds[1], true},
        {"in the header of the third fragment", thirdMoof + 20, true, fragmentEnds[1], true},
        {"at a fragment's end", fragmentEnds[1], true, fragmentEnds[1], true},
        {"before the first fragment is whole", fragmentEnds[0] - 10, true, moovEnd, false},
        {"in the movie's header", moovEnd - 10, false, moovEnd - 10, false},
    };
    for (const Case& c : cases) {
        Recording r;
        ASSERT_TRUE(QFile::copy(whole.path, r.path));
        ASSERT_TRUE(QFile(r.path).resize(c.cut)) << c.what;
        EXPECT_EQ(r.movies.keepWholeFragments(r.path), c.kept) << c.what;
        EXPECT_EQ(fileSize(r.path), c.keptTo) << c.what;
        const auto summary = r.movies.inspect(r.path);
        ASSERT_EQ(summary && summary->picture, c.picture) << c.what;
        if (!c.picture) continue;
        EXPECT_EQ(decodeErrors(r.path), "") << c.what;
        EXPECT_GT(summary->duration, 1.0) << c.what;
        EXPECT_LT(summary->duration, 4.0) << c.what;
        const QString out = r.dir.filePath("finished.mov");
        r.movies.rewrite(r.path, out, {{0, 1, "Start"}});
        EXPECT_EQ(probe(out)["chapters"].toArray().size(), 1) << c.what;
        EXPECT_EQ(decodeErrors(out), "") << c.what;
    }
}

// The disk fills part way through a fragment: the writer fails, and the movie keeps the fragments
// that were written whole.
TEST(MovieService, AFullDiskLeavesAMovieThatPlaysToItsEnd) {
    constexpr rlim_t kRoom = 60000; // bytes the "disk" takes
    Recording r;
    bool completed = true;
    {
        // Writes past the limit fail with EFBIG, as they would with ENOSPC on a full disk.
        struct rlimit was;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
        struct rlimit full = was;
        full.rlim_cur = kRoom;
        const auto signalWas = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
        const auto restore = qScopeGuard([&] {
            setrlimit(RLIMIT_FSIZE, &was);
            std::signal(SIGXFSZ, signalWas);
        });
        completed = r.write(6.0, 1, {0});
    }
    EXPECT_FALSE(completed);
    EXPECT_LT(fileSize(r.path), qint64(kRoom));
    const auto summary = r.movies.inspect(r.path);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->picture);
    EXPECT_GT(summary->duration, 0.5);
    EXPECT_EQ(decodeErrors(r.path), "");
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

// The chapter list as given: a disabled text track of 3GPP timed text with the sample description
// byte for byte, language "en", one plain sample per chapter, named by the picture track alone.
TEST(MovieService, TheChapterTrackIsWrittenAsGiven) {
    Recording r;
    ASSERT_TRUE(r.write(3.0, 2, {0, 1}));
    const QString out = r.dir.filePath("finished.mov");
    const QByteArray second = "Über die Brücke";
    r.movies.rewrite(r.path, out, {{0, 1.2, "Start"}, {1.2, 3.5, second}});

    const QByteArray file = fileBytes(out);
    const QList<MovieBox> boxes = readBoxes(file, 0, file.size(), 0);
    const MovieBox* moov = nullptr;
    for (const MovieBox& b : boxes)
        if (b.type == "moov") moov = &b;
    ASSERT_TRUE(moov);
    EXPECT_FALSE(moov->at("udta/chpl")) << "the muxer's own chapter list";
    std::map<QByteArray, const MovieBox*> tracks; // by handler
    for (const MovieBox& t : moov->children)
        if (t.type == "trak") {
            const MovieBox* hdlr = t.at("mdia/hdlr");
            ASSERT_TRUE(hdlr);
            ASSERT_EQ(hdlr->body.mid(4, 4), "mhlr");
            tracks[hdlr->body.mid(8, 4)] = &t;
        }
    ASSERT_EQ(tracks.size(), 3u);
    const MovieBox& video = *tracks.at("vide");
    const MovieBox& sound = *tracks.at("soun");
    ASSERT_TRUE(tracks.contains("text"));
    const MovieBox& text = *tracks.at("text");
    const auto flags = [](const MovieBox& trak) { return trak.child("tkhd")->u32(0) & 0xFFFFFF; };
    const auto id = [](const MovieBox& trak) { return trak.child("tkhd")->u32(12); };
    EXPECT_EQ(flags(video) & 1, 1u);
    EXPECT_EQ(flags(text) & 1, 0u) << "the chapter track is enabled";

    // Only the picture names the chapter track.
    const MovieBox* chap = video.at("tref/chap");
    ASSERT_TRUE(chap);
    EXPECT_EQ(chap->u32(0), id(text));
    EXPECT_FALSE(sound.child("tref"));
    EXPECT_FALSE(text.child("tref"));
    EXPECT_GT(moov->child("mvhd")->u32(moov->child("mvhd")->body.size() - 4), id(text)); // next id

    const MovieBox* mdhd = text.at("mdia/mdhd");
    ASSERT_TRUE(mdhd);
    // Time scale 600, language "eng".
    EXPECT_EQ(mdhd->u32(12), 600u);
    EXPECT_EQ(mdhd->u16(20), ((('e' - 0x60) << 10) | (('n' - 0x60) << 5) | ('g' - 0x60)));
    const MovieBox* elng = text.at("mdia/elng");
    ASSERT_TRUE(elng);
    EXPECT_EQ(elng->body.mid(4), QByteArray("en", 3));

    const MovieBox* stbl = text.at("mdia/minf/stbl");
    ASSERT_TRUE(stbl);
    const MovieBox* stsd = stbl->child("stsd");
    ASSERT_TRUE(stsd);
    EXPECT_EQ(stsd->u32(4), 1u);
    // clang-format off
    const QByteArray expected = QByteArray::fromHex("00000044"
                                                    "74783367"             // "tx3g"
                                                    "000000000000" "0001"  // reserved, data reference
                                                    "00000000"             // display flags
                                                    "00" "00"              // left, top
                                                    "000000ff"             // opaque black
                                                    "0000000000000000"     // text box
                                                    "0000" "0000" "0001"   // characters, font 1
                                                    "00" "0c"              // plain, 12
                                                    "ffffffff"             // opaque white
                                                    "00000016" "66746162"  // "ftab"
                                                    "0001" "0001" "09") +
                                QByteArray("Helvetica");
    // clang-format on
    EXPECT_EQ(stsd->body.mid(8).toHex(), expected.toHex());

    // One plain sample per chapter: its length, then its title; nothing after.
    const MovieBox* stsz = stbl->child("stsz");
    const MovieBox* stco = stbl->child("stco");
    const MovieBox* stts = stbl->child("stts");
    ASSERT_TRUE(stsz && stco && stts);
    ASSERT_EQ(stsz->u32(8), 2u);
    qint64 at = stco->u32(8);
    const QList<QByteArray> titles{"Start", second};
    for (int i = 0; i < 2; ++i) {
        const quint32 size = stsz->u32(12 + 4 * i);
        const QByteArray sample = file.mid(at, size);
        EXPECT_EQ(sample,
                  QByteArray(1, char(titles[i].size() >> 8)) + char(titles[i].size() & 0xFF) + titles[i]);
        at += size;
    }
    ASSERT_EQ(stts->u32(4), 2u);
    EXPECT_EQ(stts->u32(12), 720u);  // 1.2 s
    EXPECT_EQ(stts->u32(20), 1380u); // 2.3 s

    const QJsonArray chapters = probe(out)["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), QString::fromUtf8(second));
    EXPECT_EQ(decodeErrors(out), "");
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
