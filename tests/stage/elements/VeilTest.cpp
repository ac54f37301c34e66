#include "stage/elements/ElementStage.h"
#include "stage/elements/Veil.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

const VeilText kPrivate{"Private window", "Not shared with the audience"};

// Vertical black and white stripes two pixels wide: detail that a blur wipes out.
QImage stripes(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x)
        for (int y = 0; y < size.height(); ++y)
            img.setPixel(x, y, (x / 2) % 2 ? 0xffffffff : 0xff000000);
    return img;
}

// A striped picture under the veil on a 640 x 360 stage.
struct VeilStage : ElementStage {
    Layer::Ptr picture = Layer::make();
    Veil veil{state, picture};
    VeilStage() : ElementStage(QSizeF(640, 360)) {
        withoutActions([&] {
            picture->setFrame(state.bounds());
            picture->setContents(stripes(QSize(640, 360)));
        });
        add({picture, veil.veilLayer()});
        withoutActions([&] { veil.layout(); });
    }
    // Difference between the lightest and darkest red along a stretch of row y, well off the
    // card and the picture's edges.
    int contrast(double y) {
        int lo = 255, hi = 0;
        for (int x = 40; x < 140; ++x) {
            const int r = at(x, y).red();
            lo = std::min(lo, r);
            hi = std::max(hi, r);
        }
        return hi - lo;
    }
    int brightestIn(const QRectF& r) {
        int hi = 0;
        for (int x = int(r.left()); x < int(r.right()); ++x)
            for (int y = int(r.top()); y < int(r.bottom()); ++y)
                hi = std::max(hi, at(x, y).red());
        return hi;
    }
    double veilOpacity() const { return veil.veilLayer()->presented<double>(LayerProperty::opacity); }
};

TEST(Veil, CardCentredOverABlurredPicture) {
    VeilStage s;
    EXPECT_GT(s.contrast(40), 200);
    s.veil.set(kPrivate);
    // The picture is blurred from the start; the darkening fades in over 0.25 s.
    EXPECT_TRUE(s.picture->hasBlurFilter());
    EXPECT_DOUBLE_EQ(s.picture->blurRadius(), 36);
    s.advance(0.1);
    EXPECT_GT(s.veilOpacity(), 0.0);
    EXPECT_LT(s.veilOpacity(), 1.0);
    EXPECT_LT(s.contrast(40), 30);
    s.advance(0.16);
    EXPECT_DOUBLE_EQ(s.veilOpacity(), 1.0);

    // Geometry on a 360-high stage: title 18 points, subtitle at its minimum of 11.
    const QRectF card = s.veil.veilCard()->frame();
    EXPECT_EQ(card.center(), QPointF(320, 180));
    const double block = 1.5 * 18 + 1.6 * 11;
    EXPECT_NEAR(card.height(), block + 1.2 * 1.1 * 18, 1e-9);
    const QRectF title = s.veil.veilTitleLayer()->frame();
    const QRectF subtitle = s.veil.veilSubtitleLayer()->frame();
    EXPECT_EQ(s.veil.veilTitleLayer()->string(), "Private window");
    EXPECT_EQ(s.veil.veilSubtitleLayer()->string(), "Not shared with the audience");
    EXPECT_NEAR(title.bottom(), 180 + block / 2, 1e-9); // y up: bottom() is the upper edge
    EXPECT_NEAR(subtitle.top(), 180 - block / 2, 1e-9);
    EXPECT_NEAR(title.top(), subtitle.bottom(), 1e-9);
    EXPECT_EQ(title.center().x(), 320);
    EXPECT_EQ(subtitle.center().x(), 320);
    EXPECT_LT(card.width(), 0.9 * 640);
    EXPECT_GT(card.width(), 2 * 1.1 * 18);

    // Pixels: both lines show light on the dark card; the card is darker than the veiled
    // picture beside it, the same on either side; the picture has lost its stripes.
    EXPECT_GT(s.brightestIn(title.intersected(card)), 180);
    EXPECT_GT(s.brightestIn(subtitle.intersected(card)), 110);
    const double y = card.center().y(); // clear of the rounded corners and the text
    const QColor insideLeft = s.at(card.left() + 4, y), insideRight = s.at(card.right() - 5, y);
    const QColor outsideLeft = s.at(card.left() - 6, y), outsideRight = s.at(card.right() + 5, y);
    EXPECT_LT(insideLeft.red(), 30);
    EXPECT_NEAR(insideLeft.red(), insideRight.red(), 3);
    EXPECT_GT(outsideLeft.red(), insideLeft.red() + 25);
    EXPECT_NEAR(outsideLeft.red(), outsideRight.red(), 6);
    EXPECT_LT(s.contrast(40), 30);
}

TEST(Veil, ClearingRestoresTheSharpPicture) {
    VeilStage s;
    s.veil.set(kPrivate);
    s.advance(0.3);
    s.veil.set(std::nullopt);
    s.advance(0.1);
    EXPECT_GT(s.veilOpacity(), 0.0);
    s.advance(0.2);
    EXPECT_DOUBLE_EQ(s.veilOpacity(), 0.0);
    EXPECT_FALSE(s.picture->hasBlurFilter());
    EXPECT_GT(s.contrast(40), 200);
    EXPECT_EQ(s.at(320, 180), s.picture->contents().pixelColor(320, 179));

    // Veiled again while the veil is still lifting: the blur stays with the new veil, and the
    // fade keeps its length under Reduce Motion.
    s.sim.reduceMotion->setOn(true);
    s.veil.set(kPrivate);
    s.advance(0.3);
    s.veil.set(std::nullopt);
    s.advance(0.1);
    s.veil.set(kPrivate);
    EXPECT_LT(s.contrast(40), 30);
    s.advance(0.1);
    EXPECT_LT(s.veilOpacity(), 1.0);
    s.advance(0.5);
    EXPECT_DOUBLE_EQ(s.veilOpacity(), 1.0);
    EXPECT_TRUE(s.picture->hasBlurFilter());
    EXPECT_LT(s.contrast(40), 30);
}

TEST(Veil, NoneWhileUnveiledAndZeroHeightLeaveNothingShown) {
    VeilStage s;
    s.veil.set(std::nullopt); // none while none is shown
    s.advance(0.3);
    EXPECT_DOUBLE_EQ(s.veilOpacity(), 0.0);
    EXPECT_FALSE(s.picture->hasBlurFilter());
    EXPECT_GT(s.contrast(40), 200);

    s.state.size = QSizeF(640, 0);
    s.veil.set(kPrivate);
    EXPECT_EQ(s.veil.veilLayer()->frame(), QRectF(0, 0, 640, 0));
    EXPECT_TRUE(s.veil.veilCard()->frame().isEmpty());
    EXPECT_TRUE(s.veil.veilTitleLayer()->string().isEmpty());
    // Grown again, the layout lays the card out.
    s.state.size = QSizeF(640, 360);
    withoutActions([&] { s.veil.layout(); });
    EXPECT_EQ(s.veil.veilCard()->frame().center(), QPointF(320, 180));
    EXPECT_EQ(s.veil.veilTitleLayer()->string(), "Private window");
}

} // namespace
} // namespace vx
