#include "model/StageSettings.h"
#include "base/Defaults.h"
#include "base/SerialQueue.h"
#include "platform/sim/SimPlatform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct Media {
    SimPlatform sim;
    std::shared_ptr<Defaults> defaults = Defaults::inMemory("app");
    StageSettings settings{defaults, sim.paths};

    QString mediaPath(const QString& name) const { return QDir(sim.mediaFolder()).filePath(name); }
    void touchResource(const QString& name) const {
        QFile f(QDir(sim.resourceFolder()).filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    void writeImage(const QString& path, QSize size, QColor colour = Qt::red) const {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(path));
    }
};

} // namespace

TEST(MediaLookups, MusicAndBackgroundLocations) {
    Media m;
    m.touchResource("Music-clouds.m4a");
    m.settings.setMusicTrack("builtin:clouds");
    EXPECT_EQ(m.settings.builtinTrackID(), "clouds");
    EXPECT_EQ(m.settings.musicURL(), QDir(m.sim.resourceFolder()).filePath("Music-clouds.m4a"));
    m.settings.setMusicTrack("builtin:autumn"); // not shipped
    EXPECT_EQ(m.settings.musicURL(), std::nullopt);
    m.settings.setMusicTrack("");
    EXPECT_EQ(m.settings.musicURL(), std::nullopt);
    m.settings.setMusicTrack("music-1700000000.mp3"); // need not exist
    EXPECT_EQ(m.settings.musicURL(), m.mediaPath("music-1700000000.mp3"));

    m.settings.setIdleBackgroundName("builtin:");
    EXPECT_EQ(m.settings.builtinBackgroundID(), "");
    EXPECT_EQ(m.settings.backgroundURL(), std::nullopt);
    m.touchResource("Background-.mp4");
    EXPECT_TRUE(m.settings.backgroundURL().has_value());
    EXPECT_TRUE(m.settings.isMovie());
}

TEST(MediaLookups, NamesFromSettingsStayInsideTheMediaFolder) {
    Media m;
    const QString withNul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    for (const QString& name :
         {QStringLiteral("../secret.png"), QStringLiteral("/etc/passwd"), QStringLiteral("sub/idle.png"),
          QStringLiteral(".."), QStringLiteral("."), withNul}) {
        SCOPED_TRACE(name.toStdString());
        m.settings.setMusicTrack(name);
        EXPECT_EQ(m.settings.musicURL(), std::nullopt);
        m.settings.setIdleBackgroundName(name);
        EXPECT_EQ(m.settings.backgroundURL(), std::nullopt);
        m.settings.setIdleBackgroundName("builtin:" + name);
        EXPECT_EQ(m.settings.backgroundURL(), std::nullopt);
        m.settings.setPresenterPhotoName(name);
        EXPECT_EQ(m.settings.presenterPhoto(), std::nullopt);
    }
    m.settings.setMusicTrack("builtin:../../etc/passwd");
    EXPECT_EQ(m.settings.musicURL(), std::nullopt);
}

TEST(MediaLookups, MovieOrPictureByExtension) {
    Media m;
    struct Case {
        const char* name;
        bool movie;
        bool picture;
    };
    m.writeImage(m.mediaPath("background-1.png"), {40, 20});
    for (const Case& c : {Case{"background-1.mov", true, false}, Case{"background-1.mp4", true, false},
                          Case{"background-1.m4v", true, false}, Case{"background-1.png", false, true},
                          Case{"background-1", false, false}}) {
        SCOPED_TRACE(c.name);
        m.settings.setIdleBackgroundName(c.name);
        EXPECT_EQ(m.settings.isMovie(), c.movie);
        EXPECT_EQ(m.settings.backgroundImage().has_value(), c.picture);
    }
}

TEST(MediaLookups, IdleLogoOnlyForOwn) {
    Media m;
    m.writeImage(m.mediaPath("idle-1.png"), {10, 10});
    m.settings.setIdleImageName("idle-1.png");
    for (auto logo : allCases<StageSettings::IdleLogo>()) {
        m.settings.setIdleLogo(logo);
        EXPECT_EQ(m.settings.idleLogoImage().has_value(), logo == StageSettings::IdleLogo::own);
    }
}

TEST(MediaLookups, PhotoThumbnailCropAndCache) {
    Media m;
    m.writeImage(m.mediaPath("presenter-1.png"), {3000, 2000});
    m.writeImage(m.mediaPath("presenter-2.png"), {100, 100}, Qt::blue);
    m.settings.setPresenterPhotoName("presenter-1.png");
    auto photo = m.settings.presenterPhoto();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->size(), QSize(1200, 800));

    struct Crop {
        double zoom, x, y;
        QRect expected;
    };
    for (const Crop& c : {Crop{1, 0.5, 0.5, {200, 0, 800, 800}}, Crop{1, 0, 0, {0, 0, 800, 800}},
                          Crop{2, 0.5, 0.5, {400, 200, 400, 400}}, Crop{0.5, 1, 1, {400, 0, 800, 800}}}) {
        QImage marked = *photo;
        marked.setPixelColor(c.expected.topLeft(), Qt::green);
        auto cut = StageSettings::croppedPhoto(marked, c.zoom, c.x, c.y);
        ASSERT_TRUE(cut);
        EXPECT_EQ(cut->size(), c.expected.size());
        EXPECT_EQ(cut->pixelColor(0, 0), QColor(Qt::green));
    }

    // One pair only: switching away and back decodes the first file again; a failed load keeps the pair.
    m.settings.setPresenterPhotoName("presenter-2.png");
    EXPECT_EQ(m.settings.presenterPhoto()->size(), QSize(100, 100));
    QFile::remove(m.mediaPath("presenter-1.png"));
    m.settings.setPresenterPhotoName("presenter-1.png");
    EXPECT_EQ(m.settings.presenterPhoto(), std::nullopt);
    EXPECT_EQ(m.settings.photoCache->first, "presenter-2.png");
    m.settings.setPresenterPhotoName("presenter-2.png");
    QFile::remove(m.mediaPath("presenter-2.png"));
    EXPECT_EQ(m.settings.presenterPhoto()->size(), QSize(100, 100)); // from the cache
}

TEST(MediaLookups, LogoThumbnailIsAtMost800) {
    Media m;
    m.writeImage(m.mediaPath("logo-1.png"), {2000, 500});
    m.settings.setPresenterLogoName("logo-1.png");
    EXPECT_EQ(m.settings.presenterLogo()->size(), QSize(800, 200));
}

TEST(MediaLookups, LargePhotoIsDecodedAtThumbnailSize) {
    // A photo whose full decode is over the reader's memory limit still gives its thumbnail, turned
    // upright by its orientation tag.
    Media m;
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    struct Case {
        const char* name;
        QImageIOHandler::Transformation turn;
        QSize size;
    };
    const Case cases[] = {{"presenter-1.jpg", QImageIOHandler::TransformationNone, {1200, 800}},
                          {"presenter-2.jpg", QImageIOHandler::TransformationRotate90, {800, 1200}}};
    for (const auto& [name, turn, size] : cases) {
        SCOPED_TRACE(name);
        QImageWriter writer(m.mediaPath(name), "JPEG");
        writer.setQuality(60);
        writer.setTransformation(turn);
        ASSERT_TRUE(writer.write(big));
        const int limit = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(40); // megabytes; the full picture needs about 92
        m.settings.setPresenterPhotoName(name);
        const auto photo = m.settings.presenterPhoto();
        QImageReader::setAllocationLimit(limit);
        ASSERT_TRUE(photo);
        EXPECT_EQ(photo->size(), size);
    }
}

// A background is read at the smallest size that still covers a 4K stage, upright, and a long
// panorama at twice the stage's width at most.
TEST(MediaLookups, BackgroundIsReadAtTheSizeThatCoversTheLargestStage) {
    Media m;
    struct Case {
        const char* name;
        QSize stored;
        QImageIOHandler::Transformation turn;
        QSize shown;
    };
    const Case cases[] = {
        {"background-1.jpg", {8000, 6000}, QImageIOHandler::TransformationRotate90, {3840, 5120}},
        {"background-2.jpg", {9000, 1000}, QImageIOHandler::TransformationNone, {7680, 853}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture(c.stored, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        QImageWriter writer(m.mediaPath(c.name));
        writer.setTransformation(c.turn);
        ASSERT_TRUE(writer.write(picture));
        m.settings.setIdleBackgroundName(c.name);
        const auto shown = m.settings.backgroundImage();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->size(), c.shown);
    }
}

// A background is decoded once while its file stays the same; a replaced file is read again.
TEST(MediaLookups, BackgroundDecodedOnceUntilTheFileChanges) {
    Media m;
    const QString path = m.mediaPath("background-1.png");
    m.writeImage(path, {40, 20});
    m.settings.setIdleBackgroundName("background-1.png");
    ASSERT_TRUE(m.settings.backgroundImage());
    const int decodes = m.settings.imageDecodes();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.settings.backgroundImage()->size(), QSize(40, 20));
    EXPECT_EQ(m.settings.imageDecodes(), decodes);
    m.writeImage(path, {60, 30}, Qt::blue);
    EXPECT_EQ(m.settings.backgroundImage()->size(), QSize(60, 30));
    QFile::remove(path);
    EXPECT_FALSE(m.settings.backgroundImage());
}

// With a worker, a lookup never decodes: the picture arrives later, the previous one shows
// meanwhile, and an answer for a file given up in between is dropped.
TEST(MediaLookups, PicturesDecodeOnTheWorkerAndOnlyTheLatestAnswerCounts) {
    Media m;
    ManualQueue worker("pictures");
    m.settings.decodePicturesOn([&worker](std::function<void()> job) { worker.post(std::move(job)); });
    int ready = 0;
    QObject::connect(&m.settings, &StageSettings::picturesReady, [&] { ++ready; });
    auto settle = [&] {
        worker.drain();
        QCoreApplication::processEvents();
    };
    for (const auto& [name, size] : {std::pair{"background-1.png", QSize(40, 20)}, {"background-2.png", {60, 30}},
                                     {"background-3.png", {80, 40}}})
        m.writeImage(m.mediaPath(name), size);

    m.settings.setIdleBackgroundName("background-1.png");
    EXPECT_FALSE(m.settings.backgroundImage());
    EXPECT_EQ(m.settings.imageDecodes(), 0);
    settle();
    EXPECT_EQ(ready, 1);
    EXPECT_EQ(m.settings.backgroundImage()->size(), QSize(40, 20));

    m.settings.setIdleBackgroundName("background-2.png");
    EXPECT_EQ(m.settings.backgroundImage()->size(), QSize(40, 20)) << "the previous picture stays meanwhile";
    m.settings.setIdleBackgroundName("background-3.png");
    m.settings.backgroundImage();
    settle();
    EXPECT_EQ(ready, 2) << "the answer for the file given up was not dropped";
    EXPECT_EQ(m.settings.backgroundImage()->size(), QSize(80, 40));
    EXPECT_EQ(m.settings.imageDecodes(), 2);

    // A presenter photo shows none until it is ready, then at most its size.
    m.writeImage(m.mediaPath("presenter-1.jpg"), {2400, 1600});
    m.settings.setPresenterPhotoName("presenter-1.jpg");
    EXPECT_FALSE(m.settings.presenterPhoto());
    settle();
    EXPECT_EQ(m.settings.presenterPhoto()->size(), QSize(1200, 800));

    // Gone before the worker answers: nothing is touched.
    m.settings.setIdleImageName("background-1.png");
    m.settings.setIdleLogo(StageSettings::IdleLogo::own);
    m.settings.idleLogoImage();
    {
        Media other;
        other.settings.decodePicturesOn([&worker](std::function<void()> job) { worker.post(std::move(job)); });
        other.writeImage(other.mediaPath("b.png"), {10, 10});
        other.settings.setIdleBackgroundName("b.png");
        other.settings.backgroundImage();
    }
    settle();
    EXPECT_EQ(m.settings.idleLogoImage()->size(), QSize(40, 20));
}
