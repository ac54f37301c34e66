#include "platform/ScreenMapping.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(ScreenMapping, ConvertsWithTheRatioOfTheScreenConcerned) {
    // A 2x screen of 2560x1600 pixels at the origin and a 1x screen to its right.
    const ScreenMapping m({{QRect(0, 0, 2560, 1600), 2.0}, {QRect(2560, 0, 1920, 1080), 1.0}});
    EXPECT_EQ(m.toPoints(PixelRect(200, 100, 800, 600)), ScreenRect(100, 50, 400, 300));
    EXPECT_EQ(m.toPoints(PixelRect(2660, 100, 800, 600)), ScreenRect(2660, 100, 800, 600));
    EXPECT_EQ(m.toPixels(ScreenRect(100, 50, 400, 300)), PixelRect(200, 100, 800, 600));
    EXPECT_EQ(m.toPixels(ScreenRect(2660, 100, 800, 600)), PixelRect(2660, 100, 800, 600));
    EXPECT_EQ(m.toPoints(PixelPoint(1000, 1000)), ScreenPoint(500, 500));
    EXPECT_EQ(m.ratioFor(PixelRect(100, 100, 10, 10)), 2.0);
    // A rectangle across both screens takes the ratio of the one holding most of it.
    EXPECT_EQ(m.ratioFor(PixelRect(2400, 0, 1000, 100)), 1.0);
    EXPECT_EQ(m.ratioFor(PixelRect(2000, 0, 1000, 100)), 2.0);
    EXPECT_EQ(m.ratioFor(PixelRect(-500, -500, 10, 10)), 1.0); // off every screen
    EXPECT_EQ(m.ratioFor(ScreenRect(100, 50, 400, 300)), 2.0);
}

TEST(ScreenMapping, IsTheIdentityWithoutScreens) {
    const ScreenMapping m;
    EXPECT_EQ(m.toPoints(PixelRect(1, 2, 3, 4)), ScreenRect(1, 2, 3, 4));
    EXPECT_EQ(m.toPixels(ScreenRect(1, 2, 3, 4)), PixelRect(1, 2, 3, 4));
}

// The flips between the spaces, each in one place.
TEST(Coordinates, PicturePointsFlipIntoLayersAndScreenPointsLandInOverlays) {
    const ScreenRect source(100, 100, 640, 480);
    EXPECT_EQ(pictureFraction(ScreenPoint(260, 460), source), PicturePoint(0.25, 0.75));
    // y from the top of the picture lands near the bottom edge of a y-up layer.
    EXPECT_EQ(layerPoint(PicturePoint(0.25, 0.75), LayerRect(10, 20, 400, 200)), LayerPoint(110, 70));
    EXPECT_EQ(layerPoint(PicturePoint(0, 0), LayerRect(10, 20, 400, 200)), LayerPoint(10, 220));
    // An overlay over the source: the point 360 below its top edge is 120 above its bottom edge.
    EXPECT_EQ(layerPoint(ScreenPoint(260, 460), source), LayerPoint(160, 120));
    // The far edges belong to the neighbour.
    EXPECT_TRUE(source.holds(ScreenPoint(100, 100)));
    EXPECT_FALSE(source.holds(ScreenPoint(740, 300)));
    EXPECT_FALSE(source.holds(ScreenPoint(300, 580)));
}
