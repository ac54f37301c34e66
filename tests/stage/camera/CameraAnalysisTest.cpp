#include "stage/camera/CameraRig.h"
#include "platform/vision/OpenCvVision.h"

using namespace vx;
using namespace vx::test;

namespace {

using Background = StageSettingsTypes::CameraBackground;

// The left half is the person.
QImage leftHalfMask() {
    QImage mask(16, 9, QImage::Format_Grayscale8);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 16; ++x)
            mask.scanLine(y)[x] = x < 8 ? 255 : 0;
    return mask;
}

QImage fixture(const char* name) {
    return QImage(qEnvironmentVariable("VX_SOURCE_DIR") + "/tests/fixtures/camera/" + name)
        .convertToFormat(QImage::Format_RGB32);
}

// Black and white columns two pixels wide: a blur turns them grey.
QImage stripes() {
    QImage image(160, 90, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 2) % 2 ? 0xffffffff : 0xff000000);
    return image;
}

struct Analysis : ::testing::Test {
    CameraRig rig;
    QImage frame = stripes();
    // In the person's half and in the room's.
    const QPoint person{20, 45}, room{140, 45};
    void SetUp() override { ASSERT_EQ(rig.start("cam-a"), std::nullopt); }
    const QImage& shown() const { return rig.camera->processedLayer->contents(); }
    // What the stage shows where the camera saw `p`.
    QRgb at(QPoint p, bool mirrored) const {
        return shown().pixel(mirrored ? QPoint(frame.width() - 1 - p.x(), p.y()) : p);
    }
    // Blurred to grey or cut away, not the camera's pixel.
    bool treated(QPoint p, Background mode, bool mirrored) const {
        const QRgb v = at(p, mirrored);
        if (mode == Background::cutout) return qAlpha(v) == 0;
        return qGray(v) > 40 && qGray(v) < 215;
    }
    // One frame 0.1 s after the one before, analysed and shown.
    void next() {
        rig.feed(frame, 0.1);
        rig.settle();
    }
};

} // namespace

TEST_F(Analysis, TheWidestFaceIsReportedAtMostEveryEightyMilliseconds) {
    struct Case {
        const char* name;
        std::vector<QRectF> faces;
        QPointF point;
    } cases[] = {
        {"one face a little above its middle", {QRectF(0.3, 0.3, 0.4, 0.4)}, {0.5, 0.46}},
        {"the widest of two", {QRectF(0.1, 0.1, 0.1, 0.2), QRectF(0.6, 0.2, 0.3, 0.4)}, {0.75, 0.36}},
        {"the first of two as wide", {QRectF(0.1, 0.1, 0.2, 0.2), QRectF(0.6, 0.5, 0.2, 0.2)}, {0.2, 0.18}},
    };
    rig.camera->setTracksFace(true);
    for (const Case& c : cases) {
        rig.faces.clear();
        rig.sim.vision->setFaces(c.faces);
        rig.sim.clock->advance(0.1);
        // 0, 0.05 (too soon), 0.1 (due): two searches.
        rig.feed(frame, 0.05);
        rig.settle();
        rig.feed(frame, 0.05);
        rig.settle();
        rig.feed(frame, 0.05);
        rig.settle();
        ASSERT_EQ(rig.faces.size(), 2u) << c.name;
        EXPECT_NEAR(rig.faces[0].x(), c.point.x(), 1e-9) << c.name;
        EXPECT_NEAR(rig.faces[0].y(), c.point.y(), 1e-9) << c.name;
    }
    EXPECT_EQ(rig.sim.vision->segmentations(), 0);

    // No face: nothing is reported, and the bubble keeps its last point.
    rig.faces.clear();
    rig.sim.vision->setFaces({});
    next();
    EXPECT_TRUE(rig.faces.empty());
}

TEST_F(Analysis, WithNeitherSwitchAFrameCostsNothing) {
    for (int i = 0; i < 3; ++i)
        rig.feed(frame);
    rig.settle();
    EXPECT_EQ(rig.sim.vision->faceSearches(), 0);
    EXPECT_EQ(rig.sim.vision->segmentations(), 0);
    EXPECT_TRUE(shown().isNull());
}

TEST_F(Analysis, EveryFrameIsTreatedWhetherOrNotAFaceIsSeenAndMirroredLikeThePreview) {
    rig.sim.vision->setMask(leftHalfMask());
    struct Case {
        Background mode;
        bool mirrored;
    } cases[] = {{Background::blur, false},
                 {Background::blur, true},
                 {Background::cutout, false},
                 {Background::cutout, true}};
    for (const Case& c : cases) {
        rig.camera->setBackgroundMode(c.mode);
        rig.camera->setMirrored(c.mirrored);
        // A face now and then: the presenter looks down or away for seconds at a time.
        for (int i = 0; i < 30; ++i) {
            rig.sim.vision->setFaces(i % 15 == 0 ? std::vector{QRectF(0.1, 0.2, 0.2, 0.3)}
                                                 : std::vector<QRectF>{});
            const int before = rig.sim.vision->segmentations();
            next();
            ASSERT_EQ(rig.sim.vision->segmentations(), before + 1) << i;
            ASSERT_FALSE(shown().isNull());
            EXPECT_EQ(at(person, c.mirrored), frame.pixel(person)) << int(c.mode) << c.mirrored << i;
            EXPECT_TRUE(treated(room, c.mode, c.mirrored)) << int(c.mode) << c.mirrored << i;
        }
    }
    // Tracking is off: nobody looks for faces, and none are reported.
    EXPECT_EQ(rig.sim.vision->faceSearches(), 0);
    EXPECT_TRUE(rig.faces.empty());
}

// Without a mask (the models could not run, or have not yet) the stage gets the last treated
// picture for a moment, else the whole frame treated: never the room as it is.
TEST_F(Analysis, WithoutAMaskTheRoomStillNeverShows) {
    for (const Background mode : {Background::blur, Background::cutout}) {
        SCOPED_TRACE(int(mode));
        rig.camera->setBackgroundMode(Background::off);
        rig.camera->clearProcessed();
        rig.camera->setMirrored(false);
        rig.camera->setBackgroundMode(mode);

        // No mask from the first frame on: everything is background, the person too.
        rig.sim.vision->setMask(QImage());
        next();
        ASSERT_FALSE(shown().isNull());
        EXPECT_TRUE(treated(person, mode, false));
        EXPECT_TRUE(treated(room, mode, false));

        // A mask, then none for a moment: the last treated picture stays.
        rig.sim.vision->setMask(leftHalfMask());
        next();
        const QImage good = shown();
        EXPECT_EQ(at(person, false), frame.pixel(person));
        rig.sim.vision->setMask(QImage());
        for (int i = 0; i < 4; ++i) {
            next();
            EXPECT_EQ(shown(), good) << i;
        }
        // Still none after half a second: the whole frame is treated again.
        rig.sim.clock->advance(0.2);
        next();
        EXPECT_TRUE(treated(person, mode, false));
        EXPECT_TRUE(treated(room, mode, false));

        // Frames that come faster than the analysis wait, and the stage keeps its treated picture.
        rig.sim.vision->setMask(leftHalfMask());
        const QImage waiting = shown();
        for (int i = 0; i < 3; ++i)
            rig.feed(frame, 0.01);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), waiting);
        rig.settle();
        EXPECT_EQ(at(person, false), frame.pixel(person));
    }
}

TEST_F(Analysis, AFrameInFlightWhenTheEffectChangesNeverReachesTheStage) {
    rig.sim.vision->setMask(leftHalfMask());
    for (const Background next : {Background::off, Background::cutout}) {
        rig.camera->setBackgroundMode(Background::blur);
        rig.feed(frame, 0.1);
        rig.queues.at("velantrix.face")->drain(); // analysed, on its way to the main thread
        rig.camera->setBackgroundMode(next);
        if (next == Background::off) rig.camera->clearProcessed();
        rig.settle();
        EXPECT_TRUE(shown().isNull()) << int(next);
    }
}

// Each treated picture is a whole frame: while the main thread is busy they do not pile up.
TEST_F(Analysis, OnlyTheNewestTreatedPictureWaitsForTheMainThread) {
    rig.sim.vision->setMask(leftHalfMask());
    rig.camera->setBackgroundMode(Background::blur);
    int shownPictures = 0;
    rig.camera->processedLayer->setTreeObserver([&] { ++shownPictures; });
    QImage newest;
    for (const QRgb colour : {0xff2040a0u, 0xff40a020u, 0xffa02040u}) {
        newest = frame.copy();
        newest.fill(colour);
        rig.feed(newest, 0.1);
        rig.queues.at("velantrix.face")->drain(); // treated; the main thread has not run
    }
    rig.settle();
    EXPECT_EQ(shownPictures, 1);
    EXPECT_EQ(shown().pixel(person), newest.pixel(person));
}

TEST_F(Analysis, TheBlurReachesFurtherOnWiderFrames) {
    rig.sim.vision->setMask(leftHalfMask());
    rig.camera->setBackgroundMode(Background::blur);
    for (const auto& [width, sigma] : {std::pair{1280, 23.04}, {640, 12.0}, {320, 12.0}}) {
        rig.feed(SimCamera::pattern({width, width * 9 / 16}, 1), 0.1);
        rig.settle();
        EXPECT_NEAR(rig.sim.vision->lastSigma(), sigma, 1e-9) << width;
    }
}

// The real models on a picture without a person and one with. The empty room is treated too, as
// far as the model sees no person in it (it takes the cup for one).
TEST(AnalysisWithModels, TheRoomIsCutAwayAndThePersonKept) {
    CameraRig rig(std::make_shared<OpenCvVision>());
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.camera->setMirrored(false);
    rig.camera->setBackgroundMode(Background::cutout);
    const QImage coffee = fixture("coffee.jpg");
    rig.feed(coffee, 0.1);
    rig.settle();
    const QImage empty = rig.camera->processedLayer->contents();
    ASSERT_EQ(empty.size(), coffee.size());
    int gone = 0;
    for (int y = 0; y < empty.height(); y += 4)
        for (int x = 0; x < empty.width(); x += 4)
            gone += qAlpha(empty.pixel(x, y)) < 128;
    EXPECT_GT(gone, (empty.width() / 4) * (empty.height() / 4) / 3);

    const QImage astronaut = fixture("astronaut.jpg");
    rig.feed(astronaut, 0.1);
    rig.settle();
    const QImage& cut = rig.camera->processedLayer->contents();
    ASSERT_EQ(cut.size(), astronaut.size());
    EXPECT_EQ(qAlpha(cut.pixel(280, 120)), 255); // the face
    EXPECT_EQ(qAlpha(cut.pixel(560, 60)), 0);    // the model rocket behind her
}
