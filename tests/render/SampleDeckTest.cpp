#include "render/SampleDeck.h"

#include <QColor>
#include <gtest/gtest.h>

namespace vx {
namespace {

bool amber(QColor c) {
    return c.red() > c.blue() + 60;
}

// The amber run down the middle of bar `i` below the amber headline: its height and its bottom row.
std::pair<int, int> barColumn(const QImage& image, int i) {
    const int x = 80 + 96 * i + 35;
    int height = 0, bottom = -1;
    for (int y = 200; y < image.height(); ++y)
        if (amber(image.pixelColor(x, y))) {
            ++height;
            bottom = y;
        }
    return {height, bottom};
}

TEST(SampleDeck, BarsStandOnOneBaselineAtTheirHeights) {
    SampleDeck deck = SampleDeck::standard();
    deck.bars[1] = 0; // no bar, label still there
    const QImage image = drawSample(deck, QSizeF(1600, 900), 1);
    const auto [tallH, tallBottom] = barColumn(image, 7);
    EXPECT_NEAR(tallH, 372, 2);
    const auto [shortH, shortBottom] = barColumn(image, 0);
    EXPECT_NEAR(shortH, 136, 2);
    EXPECT_EQ(shortBottom, tallBottom);
    EXPECT_EQ(barColumn(image, 1).first, 0);
    // The headline starts 80 points in from the left edge, whatever the frame.
    const QImage wide = drawSample(deck, QSizeF(1740, 900), 1);
    for (const QImage* img : {&image, &wide}) {
        bool inkBefore80 = false, inkAfter80 = false;
        for (int y = 80; y < 110; ++y)
            for (int x = 60; x < 120; ++x)
                (x < 79 ? inkBefore80 : inkAfter80) |= amber(img->pixelColor(x, y));
        EXPECT_FALSE(inkBefore80);
        EXPECT_TRUE(inkAfter80);
    }
}

} // namespace
} // namespace vx
