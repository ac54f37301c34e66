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

struct Analysis : ::testing::Test {
    CameraRig rig;
    QImage frame = SimCamera::pattern({160, 90}, 3);
    void SetUp() override { ASSERT_EQ(rig.start("cam-a"), std::nullopt); }
    const QImage& shown() const { return rig.camera->processedLayer->contents(); }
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

TEST_F(Analysis, TheBackgroundIsTreatedWhileAFaceIsSeenAndMirroredLikeThePreview) {
    rig.sim.vision->setFaces({QRectF(0.1, 0.2, 0.2, 0.3)});
    rig.sim.vision->setMask(leftHalfMask());
    const QPoint person(20, 45), room(140, 45);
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
        next();
        ASSERT_FALSE(shown().isNull());
        auto at = [&](QPoint p) { return shown().pixel(c.mirrored ? QPoint(159 - p.x(), p.y()) : p); };
        EXPECT_EQ(at(person), frame.pixel(person)) << int(c.mode) << c.mirrored;
        if (c.mode == Background::cutout)
            EXPECT_EQ(qAlpha(at(room)), 0);
        else
            EXPECT_NE(at(room), frame.pixel(room));
        // The tracking switch is off: faces are looked for, but not reported.
        EXPECT_TRUE(rig.faces.empty());
    }
}

// The person models see a person in an empty room too, so nobody in the picture means no treatment.
TEST_F(Analysis, WithoutAFaceTheEffectStaysOff) {
    rig.sim.vision->setMask(leftHalfMask());
    rig.camera->setBackgroundMode(Background::blur);
    rig.camera->setMirrored(true);
    const QImage plain = frame.mirrored(true, false);
    next();
    EXPECT_EQ(shown(), plain);

    // A face seen keeps the treatment on for a second, each run starting with a fresh mask.
    rig.sim.vision->setFaces({QRectF(0.1, 0.2, 0.2, 0.3)});
    next();
    rig.sim.vision->setFaces({});
    EXPECT_NE(shown(), plain);
    const int forgotten = rig.sim.vision->masksForgotten();
    for (int i = 0; i < 9; ++i) {
        next();
        EXPECT_NE(shown(), plain) << i;
    }
    EXPECT_EQ(rig.sim.vision->masksForgotten(), forgotten);
    rig.sim.clock->advance(0.15);
    next();
    EXPECT_EQ(shown(), plain);
    rig.sim.vision->setFaces({QRectF(0.1, 0.2, 0.2, 0.3)});
    next();
    EXPECT_NE(shown(), plain);
    EXPECT_GT(rig.sim.vision->masksForgotten(), forgotten);
}

TEST_F(Analysis, AFrameInFlightWhenTheEffectChangesNeverReachesTheStage) {
    rig.sim.vision->setFaces({QRectF(0.1, 0.2, 0.2, 0.3)});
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

TEST_F(Analysis, TheBlurReachesFurtherOnWiderFrames) {
    rig.sim.vision->setFaces({QRectF(0.1, 0.2, 0.2, 0.3)});
    rig.sim.vision->setMask(leftHalfMask());
    rig.camera->setBackgroundMode(Background::blur);
    for (const auto& [width, sigma] : {std::pair{1280, 23.04}, {640, 12.0}, {320, 12.0}}) {
        rig.feed(SimCamera::pattern({width, width * 9 / 16}, 1), 0.1);
        rig.settle();
        EXPECT_NEAR(rig.sim.vision->lastSigma(), sigma, 1e-9) << width;
    }
}

// The real models on a picture with a person and one without.
TEST(AnalysisWithModels, ThePersonIsTreatedAndAnEmptyRoomIsLeftAlone) {
    CameraRig rig(std::make_shared<OpenCvVision>());
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.camera->setMirrored(false);
    rig.camera->setBackgroundMode(Background::cutout);
    const QImage coffee = fixture("coffee.jpg");
    rig.feed(coffee, 0.1);
    rig.settle();
    EXPECT_EQ(rig.camera->processedLayer->contents(), coffee);

    const QImage astronaut = fixture("astronaut.jpg");
    rig.feed(astronaut, 0.1);
    rig.settle();
    const QImage& cut = rig.camera->processedLayer->contents();
    ASSERT_EQ(cut.size(), astronaut.size());
    EXPECT_EQ(qAlpha(cut.pixel(280, 120)), 255); // the face
    EXPECT_EQ(qAlpha(cut.pixel(560, 60)), 0);    // the model rocket behind her
}
