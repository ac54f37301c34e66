#include "platform/ScreenMapping.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(ScreenMapping, ConvertsWithTheRatioOfTheScreenConcerned) {
    // A 2x screen of 2560x1600 pixels at the origin and a 1x screen to its right.
    const ScreenMapping m({{QRect(0, 0, 2560, 1600), 2.0}, {QRect(2560, 0, 1920, 1080), 1.0}});
    EXPECT_EQ(m.toPoints(QRect(200, 100, 800, 600)), QRectF(100, 50, 400, 300));
    EXPECT_EQ(m.toPoints(QRect(2660, 100, 800, 600)), QRectF(2660, 100, 800, 600));
    EXPECT_EQ(m.toPixels(QRectF(100, 50, 400, 300)), QRect(200, 100, 800, 600));
    EXPECT_EQ(m.toPixels(QRectF(2660, 100, 800, 600)), QRect(2660, 100, 800, 600));
    EXPECT_EQ(m.toPoints(QPointF(1000, 1000)), QPointF(500, 500));
    EXPECT_EQ(m.ratioFor(QRect(100, 100, 10, 10)), 2.0);
    // A rectangle across both screens takes the ratio of the one holding most of it.
    EXPECT_EQ(m.ratioFor(QRect(2400, 0, 1000, 100)), 1.0);
    EXPECT_EQ(m.ratioFor(QRect(2000, 0, 1000, 100)), 2.0);
    EXPECT_EQ(m.ratioFor(QRect(-500, -500, 10, 10)), 1.0); // off every screen
}

TEST(ScreenMapping, IsTheIdentityWithoutScreens) {
    const ScreenMapping m;
    EXPECT_EQ(m.toPoints(QRect(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    EXPECT_EQ(m.toPixels(QRectF(1, 2, 3, 4)), QRect(1, 2, 3, 4));
}
