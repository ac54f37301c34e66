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

// The largest and the mean difference of a channel between two pictures of one size.
struct Difference {
    int largest = 0;
    double mean = 0;
};
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            for (const int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                d.largest = std::max(d.largest, c);
                d.mean += c;
            }
        }
    d.mean /= 4.0 * a.width() * a.height();
    return d;
}

// The same reduction from Qt's parts: exact halvings by its smooth scale, then the painter's
// blend of neighbours.
QImage reference(QImage picture, QSize size) {
    while (picture.width() >= 2 * size.width() && picture.height() >= 2 * size.height())
        picture = picture.scaled(picture.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(QPoint(), size), picture);
    return out;
}

// Each test runs with the portable code and with the widest the processor has.
class ShrinkPictureCode : public testing::TestWithParam<ShrinkCode> {};
INSTANTIATE_TEST_SUITE_P(Codes, ShrinkPictureCode, testing::Values(ShrinkCode::portable, ShrinkCode::widest),
                         [](const auto& info) {
                             return std::string(info.param == ShrinkCode::portable ? "portable" : "widest");
                         });

bool isPremultiplied(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) > qAlpha(p)) return false;
        }
    return true;
}

TEST_P(ShrinkPictureCode, LooksLikeQtsSmoothScale) {
    const struct {
        QSize from, to;
    } cases[] = {
        {{1280, 720}, {800, 450}},  // the usual stage
        {{1281, 721}, {799, 450}},  // odd sizes: a last pixel or two alone
        {{1283, 722}, {800, 450}},
        {{1000, 333}, {800, 266}},
        {{1920, 1080}, {800, 450}}, // halved once
        {{3840, 2160}, {800, 450}}, // halved twice
        {{1606, 902}, {800, 450}},  // halved, a few pixels to spare
        {{803, 452}, {800, 450}},   // hardly reduced
        {{640, 360}, {640, 360}},   // the same size
        {{7, 5}, {4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2 to %3x%4")
                         .arg(c.from.width())
                         .arg(c.from.height())
                         .arg(c.to.width())
                         .arg(c.to.height())
                         .toStdString());
        const QImage picture = busyPicture(c.from);
        const QImage shrunk = shrinkPicture(picture, c.to, GetParam());
        ASSERT_EQ(shrunk.size(), c.to);
        EXPECT_TRUE(isPremultiplied(shrunk));
        EXPECT_EQ(shrunk.format(), QImage::Format_ARGB32_Premultiplied);
        EXPECT_LE(difference(shrunk, reference(picture, c.to)).largest, 4) << "rounding apart";
        // Fine text differs here and there from Qt's averaging, the picture as a whole hardly.
        const Difference smooth =
            difference(shrunk, picture.scaled(c.to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        EXPECT_LE(smooth.mean, 2.0);
    }
}

TEST(ShrinkPicture, EnlargingIsQtsSmoothScale) {
    for (const QSize from : {QSize(500, 300), QSize(1600, 200), QSize(3000, 400)}) {
        const QImage picture = busyPicture(from);
        const QImage shrunk = shrinkPicture(picture, {800, 450});
        EXPECT_EQ(difference(shrunk, picture.scaled({800, 450}, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                      .largest,
                  0);
    }
}

TEST_P(ShrinkPictureCode, AFlatPictureStaysExactlyFlat) {
    // Blended only, and halved twice first.
    for (const QSize from : {QSize(1283, 725), QSize(3845, 2163)})
        for (const QColor colour : {QColor(Qt::white), QColor(255, 0, 0, 100), QColor(3, 250, 7)}) {
            QImage picture(from, QImage::Format_ARGB32_Premultiplied);
            picture.fill(colour);
            const QImage shrunk = shrinkPicture(picture, {800, 450}, GetParam());
            QImage expected(800, 450, QImage::Format_ARGB32_Premultiplied);
            expected.fill(colour);
            EXPECT_EQ(difference(shrunk, expected).largest, 0) << colour.name(QColor::HexArgb).toStdString();
        }
}

TEST_P(ShrinkPictureCode, TakesOtherFormatsAndNothing) {
    QImage rgb(1280, 720, QImage::Format_RGB888);
    rgb.fill(QColor(10, 20, 30));
    const QImage shrunk = shrinkPicture(rgb, {800, 450}, GetParam());
    ASSERT_EQ(shrunk.size(), QSize(800, 450));
    EXPECT_EQ(shrunk.pixelColor(400, 225), QColor(10, 20, 30));
    EXPECT_TRUE(shrinkPicture(QImage(), {800, 450}).isNull());
    EXPECT_TRUE(shrinkPicture(rgb, {0, 450}).isNull());
}

} // namespace
} // namespace vx
