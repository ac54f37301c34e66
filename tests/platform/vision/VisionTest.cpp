#include "platform/vision/OpenCvVision.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace vx;

namespace {

QImage fixture(const char* name) {
    const QImage image(qEnvironmentVariable("VX_SOURCE_DIR") + "/tests/fixtures/camera/" + name);
    EXPECT_FALSE(image.isNull()) << name;
    return image.convertToFormat(QImage::Format_RGB32);
}

// Share of mask pixels above half within a rectangle given in fractions of the picture.
double personShare(const QImage& mask, const QRectF& area) {
    const QRect r(int(area.left() * mask.width()), int(area.top() * mask.height()),
                  int(area.width() * mask.width()), int(area.height() * mask.height()));
    int person = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            person += mask.constScanLine(y)[x] > 127;
    return double(person) / (r.width() * r.height());
}

// Where the astronaut's face is in the 16:9 picture, found by eye.
const QRectF kFace(0.36, 0.12, 0.16, 0.42);

struct Models : ::testing::Test {
    OpenCvVision vision;
    std::unique_ptr<FrameAnalyser> analyser = vision.makeAnalyser();
    QImage astronaut = fixture("astronaut.jpg");
    QImage coffee = fixture("coffee.jpg");

    std::vector<QRectF> faces(const QImage& frame) { return analyser->analyse(frame, true, false).faces; }
    QImage personMask(const QImage& frame) { return analyser->analyse(frame, false, true).mask; }
};

} // namespace

TEST_F(Models, FindsTheFaceOfAPersonAndNoneWithoutOne) {
    const std::vector<QRectF> found = faces(astronaut);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(kFace.contains(found[0].center())) << found[0].x() << "," << found[0].y();
    EXPECT_GT(found[0].width(), 0.1);
    EXPECT_LT(found[0].width(), 0.3);
    EXPECT_TRUE(faces(coffee).empty());
}

TEST_F(Models, TheMaskCoversThePersonAndLeavesTheRoomOut) {
    // A wide frame takes the landscape model, a square one the general model.
    const QImage square = astronaut.copy(140, 0, 360, 360);
    const QRectF squareFace((kFace.left() * 640 - 140) / 360, kFace.top(), kFace.width() * 640 / 360,
                            kFace.height());
    struct Case {
        const char* name;
        QImage frame;
        QSize maskSize;
        QRectF face;
        std::vector<QRectF> room; // flag and rocket
    } cases[] = {
        {"wide", astronaut, {256, 144}, kFace, {{0.0, 0.0, 0.12, 0.6}, {0.72, 0.0, 0.28, 0.8}}},
        {"square", square, {256, 256}, squareFace, {{0.8, 0.0, 0.2, 0.7}}},
    };
    for (const Case& c : cases) {
        analyser->forgetMasks();
        const QImage mask = personMask(c.frame);
        ASSERT_EQ(mask.size(), c.maskSize) << c.name;
        EXPECT_EQ(mask.format(), QImage::Format_Grayscale8);
        EXPECT_GT(personShare(mask, c.face), 0.95) << c.name;
        for (const QRectF& room : c.room)
            EXPECT_LT(personShare(mask, room), 0.1) << c.name;
    }
}

TEST_F(Models, MasksAreSmoothedOverTimeUntilForgotten) {
    analyser->forgetMasks();
    const QImage alone = personMask(coffee);
    analyser->forgetMasks();
    const QImage person = personMask(astronaut);
    const QImage mixed = personMask(coffee);
    int worst = 0;
    for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x) {
            const int expected = (alone.constScanLine(y)[x] + person.constScanLine(y)[x]) / 2;
            worst = std::max(worst, std::abs(mixed.constScanLine(y)[x] - expected));
        }
    EXPECT_LE(worst, 1);
    analyser->forgetMasks();
    EXPECT_EQ(personMask(coffee), alone);
}

TEST_F(Models, BlurKeepsThePersonAndCutoutClearsTheRoom) {
    const QImage mask = personMask(astronaut);
    const QPoint face(int(kFace.center().x() * 640), int(kFace.center().y() * 360));
    const QPoint rocket(560, 60); // sharp edges of the model rocket
    const QImage blurred = analyser->composite(astronaut, mask, BackgroundFill::blur, 12, false);
    ASSERT_EQ(blurred.size(), astronaut.size());
    EXPECT_EQ(blurred.format(), QImage::Format_RGB32);
    EXPECT_EQ(blurred.pixel(face), astronaut.pixel(face));
    // No sharp edge is left in the room (the flag's stripes, the model rocket): with sigma 12 a step
    // changes by a few levels per pixel at most.
    auto sharpest = [&](const QImage& image) {
        int most = 0;
        for (const QRect& room : {QRect(0, 0, 60, 200), QRect(470, 0, 150, 200)})
            for (int y = room.top(); y <= room.bottom(); ++y)
                for (int x = room.left(); x < room.right(); ++x)
                    most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))));
        return most;
    };
    EXPECT_GT(sharpest(astronaut), 60);
    EXPECT_LT(sharpest(blurred), 12);

    const QImage cut = analyser->composite(astronaut, mask, BackgroundFill::clear, 12, false);
    EXPECT_EQ(cut.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(cut.pixel(rocket)), 0);
    EXPECT_EQ(qAlpha(cut.pixel(face)), 255);
    EXPECT_EQ(cut.pixel(face), astronaut.pixel(face));

    // Mirrored on request, like the live picture.
    for (const BackgroundFill fill : {BackgroundFill::blur, BackgroundFill::clear}) {
        const QImage plain = analyser->composite(astronaut, mask, fill, 12, false).copy();
        const QImage mirrored = analyser->composite(astronaut, mask, fill, 12, true);
        EXPECT_EQ(mirrored, plain.mirrored(true, false));
    }
}
