#include "stage/overlays/WindowShape.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

using namespace vx;

namespace {

// A transparent picture with an opaque window drawn in `window`, corners rounded by `radius`.
QImage picture(QSize size, QRectF window, double radius = 0) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(window, radius, radius);
    return img;
}

QImage bordered(int side, int border, double radius = 0) {
    return picture(QSize(side, side), QRectF(border, border, side - 2 * border, side - 2 * border), radius);
}

std::optional<WindowShape> measured(const QImage& img) {
    return WindowShape::measure(img.width(), img.height(), img.constBits(), img.bytesPerLine());
}

WindowShape even(double margin, double radius) {
    return WindowShape{margin, margin, margin, margin, radius};
}

} // namespace

TEST(WindowShape, MeasuresTheBorderAndCornersOfTheExamples) {
    QImage opaque(100, 100, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::white);
    struct Case {
        const char* what;
        QImage img;
        std::optional<WindowShape> expected;
    };
    const Case cases[] = {
        {"15 pixels wide", picture(QSize(15, 100), QRectF(0, 0, 15, 100)), std::nullopt},
        {"15 pixels high", picture(QSize(100, 15), QRectF(0, 0, 100, 15)), std::nullopt},
        {"opaque rectangle", opaque, even(0, 0)},
        {"border of 20 in 84", bordered(84, 20), even(20, 0)},
        {"border of 20 in 80: scans give up", bordered(80, 20), std::nullopt},
        {"clear on three sides", picture(QSize(100, 100), QRectF(0, 20, 80, 60)), even(0, 20 / 0.2935)},
        {"margin below 2", bordered(100, 1), even(0, 0)},
        {"almost all transparent", picture(QSize(100, 100), QRectF(45, 45, 10, 10)), std::nullopt},
        {"too little left inside the margin", bordered(28, 6), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(measured(c.img), c.expected);
    }
    // A soft shadow on the left: the opacity summed before the window exceeds 2.5, so that side
    // has no clean border and neither has the window.
    QImage shadowed = bordered(100, 10);
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 100; ++y)
            shadowed.setPixelColor(x, y, QColor(0, 0, 0, 90));
    ASSERT_TRUE(measured(shadowed));
    EXPECT_EQ(measured(shadowed)->left, 0);
    EXPECT_EQ(measured(bordered(100, 10))->left, 10);
}

TEST(WindowShape, TurnsTheClearStretchOfARoundedCornerBackIntoItsRadius) {
    const auto shape = measured(bordered(120, 20, 10));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->left, 20);
    EXPECT_EQ(shape->bottom, 20);
    EXPECT_NEAR(shape->radius, 10, 1);
}

TEST(WindowShape, ReadsRowsAtTheGivenStride) {
    const QImage img = bordered(84, 20, 10);
    const qsizetype stride = img.bytesPerLine() + 36;
    // Padding that looks opaque: reading it as pixels would find the window at once.
    std::vector<uchar> padded(std::size_t(stride * img.height()), 0xff);
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(padded.data() + y * stride, img.constScanLine(y), std::size_t(img.bytesPerLine()));
    EXPECT_EQ(WindowShape::measure(img.width(), img.height(), padded.data(), stride), measured(img));
    EXPECT_EQ(measured(img)->left, 20);
}

TEST(WindowShape, AFrameWithoutRealAlphaHasNoShape) {
    const QImage translucent = bordered(84, 20);
    EXPECT_EQ(WindowShape::measureFrame(translucent), even(20, 0));
    // An opaque window's picture: its alpha is forced, so it says nothing about the outline.
    EXPECT_EQ(WindowShape::measureFrame(translucent.convertToFormat(QImage::Format_RGB32)), std::nullopt);
    EXPECT_EQ(WindowShape::measureFrame(QImage()), std::nullopt);
}
