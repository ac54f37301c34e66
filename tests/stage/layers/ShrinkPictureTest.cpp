#include "stage/layers/ShrinkPicture.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace vx {
namespace {

// Fine lines of text on a gradient, with a half-transparent band: what a stage picture holds, and
// hard on a reduction.
QImage busyPicture(QSize size) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient g(0, 0, size.width(), size.height());
    g.setColorAt(0, QColor(20, 40, 200));
    g.setColorAt(1, QColor(250, 200, 10));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::black);
    for (int y = 12; y < size.height(); y += 13)
        p.drawText(4, y, QStringLiteral("line %1 of scrolling text, |||| ;;;; mmmm").arg(y));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(0, size.height() / 3, size.width(), size.height() / 6), QColor(255, 0, 0, 100));
    return img;
}

// The largest difference of a channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

TEST(ShrinkPicture, LooksLikeQtsSmoothScale) {
    const struct {
        QSize from, to;
    } cases[] = {
        {{1280, 720}, {800, 450}},  // the usual stage
        {{1281, 721}, {799, 450}},  // odd sizes, a last pixel alone
        {{1000, 333}, {800, 266}},
        {{1920, 1080}, {800, 450}}, // more than two pixels in one
        {{2560, 1440}, {800, 450}},
        {{803, 452}, {800, 450}},   // hardly reduced
        {{640, 360}, {640, 360}},   // the same size
        {{7, 5}, {3, 2}},
        {{500, 300}, {800, 450}},   // enlarged: Qt's own scale
        {{1600, 200}, {800, 450}},  // reduced one way, enlarged the other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4")
                         .arg(c.from.width())
                         .arg(c.from.height())
                         .arg(c.to.width())
                         .arg(c.to.height())
                         .toStdString());
        const QImage picture = busyPicture(c.from);
        const QImage shrunk = shrinkPicture(picture, c.to);
        ASSERT_EQ(shrunk.size(), c.to);
        EXPECT_EQ(shrunk.format(), QImage::Format_ARGB32_Premultiplied);
        const QImage smooth = picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LE(largestDifference(shrunk, smooth), 3);
    }
}

TEST(ShrinkPicture, AFlatPictureStaysExactlyFlat) {
    for (const QColor colour : {QColor(Qt::white), QColor(255, 0, 0, 100), QColor(3, 250, 7)}) {
        QImage picture(1283, 725, QImage::Format_ARGB32_Premultiplied);
        picture.fill(colour);
        const QImage shrunk = shrinkPicture(picture, {800, 450});
        QImage expected(800, 450, QImage::Format_ARGB32_Premultiplied);
        expected.fill(colour);
        EXPECT_EQ(largestDifference(shrunk, expected), 0) << colour.name(QColor::HexArgb).toStdString();
    }
}

TEST(ShrinkPicture, TakesOtherFormatsAndNothing) {
    QImage rgb(1280, 720, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    const QImage shrunk = shrinkPicture(rgb, {800, 450});
    ASSERT_EQ(shrunk.size(), QSize(800, 450));
    EXPECT_EQ(shrunk.pixelColor(400, 225), QColor(10, 20, 30));
    EXPECT_TRUE(shrinkPicture(QImage(), {800, 450}).isNull());
    EXPECT_TRUE(shrinkPicture(rgb, {0, 450}).isNull());
}

} // namespace
} // namespace vx
