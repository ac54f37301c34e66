#include "IdleRig.h"
#include "idle/IdleMedia.h"
#include "base/Async.h"
#include "base/Defaults.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vx {
namespace {

const QString kBadVideo = "Velantrix can't play that video. Try an MP4 or MOV file.";
const QString kBadSound =
    "Velantrix can't play the sound in that file. Try an MP3, M4A, MP4, WAV or AIFF file.";

QByteArray png(QColor colour = Qt::red) {
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

// A plain colour picture; RGB888 keeps the test's own memory down.
QImage picture(QSize size, QImage::Format format = QImage::Format_RGB888) {
    QImage img(size, format);
    img.fill(format == QImage::Format_Mono ? QColor(Qt::white) : QColor(Qt::darkCyan));
    return img;
}

struct IdleMediaFixture : ::testing::Test, IdleRig {
    StageSettings settings{Defaults::inMemory("app"), sim.paths};
    QTemporaryDir picked;          // the presenter's own files
    std::optional<QString> answer; // what the open panel gives
    QList<MediaKind> panels;
    QSet<QString> otherProfiles;
    QStringList errors;
    std::unique_ptr<IdleMedia> media;

    void SetUp() override {
        media = std::make_unique<IdleMedia>(
            settings, platform(),
            [this](FileChoice choice) -> QCoro::Task<std::optional<QString>> {
                panels << choice.kind;
                co_return answer;
            },
            [this] { return otherProfiles; });
        media->onError = [this](const QString& e) { errors << e; };
        sim.videoDecoder->setContentPicture("video", QImage(16, 9, QImage::Format_RGB32));
        sim.soundDecoder->addContent("sound", SimSoundFileDecoder::steady(1, 1.0));
    }
    QString file(const QString& name, const QByteArray& content) {
        QFile f(picked.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    }
    // An earlier copy in the media folder, named by its setting.
    void copied(const QString& name) {
        QFile f(QDir(sim.mediaFolder()).filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write("earlier");
    }
    QByteArray copyOf(const QString& name) {
        QFile f(QDir(sim.mediaFolder()).filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList mediaFiles() const {
        return QDir(sim.mediaFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QCoro::Task<> chooseFor(MediaKind kind) {
        switch (kind) {
        case MediaKind::idle:
            return media->chooseIdleImage();
        case MediaKind::background:
            return media->chooseIdleBackground();
        case MediaKind::presenter:
            return media->choosePresenterPhoto();
        case MediaKind::logo:
            return media->choosePresenterLogo();
        case MediaKind::music:
            return media->chooseMusicTrack();
        }
        return media->chooseIdleImage();
    }
    void choose(MediaKind kind, std::optional<QString> path) {
        answer = std::move(path);
        spawn(chooseFor(kind), "choose");
        settle();
    }
};

TEST_F(IdleMediaFixture, CopiesAreNamedByKindWholeSecondsAndExtension) {
    const struct {
        MediaKind kind;
        const char* file;
        QByteArray content;
        QString name; // empty: refused
    } cases[] = {
        {MediaKind::background, "Intro.mov", "video", "background-1767603600.mov"},
        {MediaKind::presenter, "photo", png(), "presenter-1767603600.png"},
        {MediaKind::idle, "Logo.JPEG", png(), "idle-1767603600.JPEG"},
        {MediaKind::music, "Song.m4a", "sound", "music-1767603600.m4a"},
        {MediaKind::logo, "a.tar gz", png(), ""},
        {MediaKind::logo, "b.abcdefghijk", png(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString before = media->mediaName(c.kind);
        errors.clear();
        choose(c.kind, file(c.file, c.content));
        if (c.name.isEmpty()) {
            EXPECT_EQ(media->mediaName(c.kind), before);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_EQ(errors[0],
                      QString("Couldn't use that file: The name of “%1” doesn't end in an extension "
                              "Velantrix can use.")
                          .arg(c.file));
        } else {
            EXPECT_EQ(media->mediaName(c.kind), c.name);
            EXPECT_EQ(copyOf(c.name), c.content);
            EXPECT_TRUE(errors.isEmpty());
        }
    }
    EXPECT_EQ(settings.idleLogo(), StageSettings::IdleLogo::own);
    EXPECT_EQ(mediaFiles().size(), 4);
}

TEST_F(IdleMediaFixture, RefusedFilesChangeNothing) {
    QDir(picked.path()).mkdir("folder.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(picked.filePath("pipe.png")).constData(), 0600), 0);
    QFile big(file("big.png", png()));
    big.resize(IdleMedia::kMostPictureBytes + 1);
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {picked.filePath("folder.png"), "Couldn't use that file: “folder.png” isn't a regular file."},
        {picked.filePath("pipe.png"), "Couldn't use that file: “pipe.png” isn't a regular file."},
        {picked.filePath("gone.png"),
         "Couldn't use that file: The file “gone.png” couldn't be opened because there is no such file."},
        {big.fileName(), "Couldn't use that file: The file “big.png” is larger than 100 MB."},
        {file("fake.png", "not a picture"),
         "Couldn't use that file: Velantrix can't read “fake.png” as a picture."},
        {file("Broken.mp4", "not a video"), kBadVideo},
    };
    copied("background-1.png");
    settings.setIdleBackgroundName("background-1.png");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        errors.clear();
        choose(MediaKind::background, c.path);
        EXPECT_EQ(errors, QStringList{c.error});
        EXPECT_EQ(settings.idleBackgroundName(), "background-1.png");
        EXPECT_EQ(mediaFiles(), QStringList{"background-1.png"}); // no copy left behind
    }
}

TEST_F(IdleMediaFixture, AReplacedCopyGoesOnlyWhenNoOtherProfileNamesIt) {
    copied("background-1.png");
    settings.setIdleBackgroundName("background-1.png");
    choose(MediaKind::background, file("One.mp4", "video"));
    EXPECT_EQ(settings.idleBackgroundName(), "background-1767603600.mp4");
    EXPECT_EQ(mediaFiles(), QStringList{"background-1767603600.mp4"});

    otherProfiles = {"background-1767603600.mp4"};
    sim.clock->advance(5);
    choose(MediaKind::background, file("Two.mp4", "video"));
    EXPECT_EQ(mediaFiles(), QStringList({"background-1767603600.mp4", "background-1767603605.mp4"}));

    otherProfiles.clear();
    media->setBuiltinBackground("ocean");
    EXPECT_EQ(settings.idleBackgroundName(), "builtin:ocean");
    EXPECT_EQ(mediaFiles(), QStringList{"background-1767603600.mp4"});
    media->clearIdleBackground();
    EXPECT_EQ(settings.idleBackgroundName(), "");
}

// A file that gives no sound is refused before anything is replaced: the earlier track, built in or
// the presenter's own, stays named and its copy stays.
TEST_F(IdleMediaFixture, MusicWithoutSoundKeepsTheEarlierTrack) {
    copied("music-1.mp3");
    const QString noSound[] = {file("picture.mp3", png()), file("empty.mp3", ""),
                               file("silent.mp4", "video")};
    for (const QString earlier : {"music-1.mp3", "builtin:clouds"}) {
        settings.setMusicTrack(earlier);
        for (const QString& path : noSound) {
            SCOPED_TRACE((earlier + " " + path).toStdString());
            errors.clear();
            choose(MediaKind::music, path);
            EXPECT_EQ(errors, QStringList{kBadSound});
            EXPECT_EQ(settings.musicTrack(), earlier);
            EXPECT_EQ(mediaFiles(), QStringList{"music-1.mp3"});
            EXPECT_EQ(copyOf("music-1.mp3"), "earlier");
        }
    }

    settings.setMusicTrack("music-1.mp3");
    media->setBuiltinMusic("clouds");
    EXPECT_EQ(settings.musicTrack(), "builtin:clouds");
    EXPECT_TRUE(mediaFiles().isEmpty());
}

// A phone's 48 MP photo shows wherever a picture goes, read at the size it is shown; a picture too
// large to read even so is refused, and the earlier picture and its copy stay.
TEST_F(IdleMediaFixture, PhonePhotosShowAndPicturesTooLargeToReadAreRefused) {
    const QString phone = picked.filePath("phone.jpg");
    ASSERT_TRUE(picture({8000, 6000}).save(phone, "JPEG", 50));
    const QString huge = picked.filePath("huge.png");
    ASSERT_TRUE(picture({30000, 30000}, QImage::Format_Mono).save(huge, "PNG"));
    const QString tooLarge =
        "Couldn't use that file: “huge.png” is too large a picture for Velantrix to read "
        "(30000 × 30000 pixels).";

    const struct {
        MediaKind kind;
        std::function<std::optional<QImage>()> shown;
        QSize size;
    } cases[] = {
        // The background covers a 4K stage; the idle picture fits in it.
        {MediaKind::background, [&] { return settings.backgroundImage(); }, {3840, 2880}},
        {MediaKind::idle, [&] { return settings.idleLogoImage(); }, {2880, 2160}},
        {MediaKind::presenter, [&] { return settings.presenterPhoto(); }, {1200, 900}},
        {MediaKind::logo, [&] { return settings.presenterLogo(); }, {800, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(mediaKindName(c.kind).toStdString());
        errors.clear();
        choose(c.kind, phone);
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
        const QString taken = media->mediaName(c.kind);
        ASSERT_TRUE(taken.endsWith(".jpg"));
        ASSERT_TRUE(c.shown());
        EXPECT_EQ(c.shown()->size(), c.size);

        sim.clock->advance(1);
        choose(c.kind, huge);
        EXPECT_EQ(errors, QStringList{tooLarge});
        EXPECT_EQ(media->mediaName(c.kind), taken);
        EXPECT_TRUE(mediaFiles().contains(taken));
        ASSERT_TRUE(c.shown());
        EXPECT_EQ(c.shown()->size(), c.size);
    }
    EXPECT_EQ(mediaFiles().size(), 4);
}

TEST_F(IdleMediaFixture, AnImportOvertakenMeanwhileGivesUp) {
    answer = file("Late.mp4", "video");
    spawn(media->chooseIdleBackground(), "choose"); // copying and checking wait on the work queue
    media->setBuiltinBackground("ember");
    settle();
    EXPECT_EQ(settings.idleBackgroundName(), "builtin:ember");
    EXPECT_TRUE(mediaFiles().isEmpty());
}

TEST_F(IdleMediaFixture, ImportsWithinOneSecondNeverShareAName) {
    choose(MediaKind::idle, file("a.png", png(Qt::red)));
    otherProfiles = {"idle-1767603600.png"};
    choose(MediaKind::idle, file("b.png", png(Qt::blue)));
    EXPECT_EQ(settings.idleImageName(), "idle-1767603601.png");
    EXPECT_EQ(copyOf("idle-1767603600.png"), png(Qt::red));
    EXPECT_EQ(copyOf("idle-1767603601.png"), png(Qt::blue));
}

TEST_F(IdleMediaFixture, OwnLogoAndPhotoFraming) {
    answer.reset();
    spawn(media->setIdleLogo(StageSettings::IdleLogo::own), "logo");
    settle();
    EXPECT_EQ(panels, QList<MediaKind>{MediaKind::idle});
    EXPECT_EQ(settings.idleLogo(), StageSettings::IdleLogo::app); // cancelled: unchanged

    settings.setPresenterPhotoZoom(2);
    settings.setPresenterPhotoX(0.1);
    choose(MediaKind::presenter, file("me.png", png()));
    EXPECT_EQ(settings.presenterPhotoZoom(), 1);
    EXPECT_EQ(settings.presenterPhotoX(), 0.5);
    settings.setPresenterPhotoZoom(3);
    media->clearPresenterPhoto();
    EXPECT_EQ(settings.presenterPhotoName(), "");
    EXPECT_EQ(settings.presenterPhotoZoom(), 3);
}

} // namespace
} // namespace vx
