#include "platform/sim/SimPlatform.h"
#include "stage/elements/StageState.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(StageState, PictureRectFitsOrFillsAndMapsFractions) {
    StageState s;
    s.sourceAspect = 4.0 / 3.0;
    EXPECT_EQ(s.pictureRect(), QRectF(160, 0, 960, 720));
    EXPECT_EQ(s.viewPoint(PicturePoint(0, 0)), LayerPoint(160, 720));
    EXPECT_EQ(s.viewPoint(PicturePoint(1, 1)), LayerPoint(1120, 0));
    s.fill = true;
    EXPECT_EQ(s.pictureRect(), QRectF(0, -120, 1280, 960));
    s.sourceAspect = 0;
    EXPECT_EQ(s.pictureRect(), QRectF(0, 0, 1280, 720));
    s.sourceAspect = 16.0 / 9.0;
    s.size = QSizeF(0, 720);
    EXPECT_EQ(s.pictureRect(), QRectF(0, 0, 0, 720));
}

TEST(ElementClock, StepsRunLaterOnlyWhileTheElementLives) {
    SimPlatform sim;
    int ran = 0;
    {
        ElementClock clock(sim.clock, sim.reduceMotion);
        clock.after(1, [&] { ++ran; });
        clock.after(2, [&] { ++ran; });
        sim.clock->advance(1);
        EXPECT_EQ(ran, 1);
        EXPECT_FALSE(clock.reduceMotion());
        sim.reduceMotion->setOn(true);
        EXPECT_TRUE(clock.reduceMotion());
    }
    sim.clock->advance(2);
    EXPECT_EQ(ran, 1);
    EXPECT_FALSE(ElementClock(sim.clock, nullptr).reduceMotion());
}

} // namespace
} // namespace vx
