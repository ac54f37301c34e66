#include "platform/SoundTimeline.h"

#include <gtest/gtest.h>

using namespace vx;

TEST(SoundTimeline, SumsSourcesByPositionWithSilenceBetween) {
    SoundTimeline t(1, 100, 1000);
    const float a[] = {0.5f, 0.5f, 0.5f};
    const float b[] = {0.25f, 0.75f};
    t.add(90, a, 3);  // wholly before the start: dropped
    t.add(101, a, 3); // frames 101..103
    t.add(102, b, 2); // overlaps 102..103
    t.add(106, b, 2); // after a gap
    EXPECT_EQ(t.end(), 108);
    EXPECT_EQ(t.take(109), (std::vector<float>{0, 0.5f, 0.75f, 1.0f, 0, 0, 0.25f, 0.75f, 0}));
    EXPECT_EQ(t.start(), 109);
    EXPECT_TRUE(t.take(100).empty()); // never backwards
    // Sums are clipped, and sound too far ahead is not held.
    t.add(109, a, 1);
    t.add(109, a, 1);
    t.add(109, a, 1);
    t.add(5000, a, 3);
    EXPECT_EQ(t.take(110), std::vector<float>{1.0f});
    EXPECT_EQ(t.end(), 110);
}

TEST(SoundPlacement, FollowsTheSourceClockOnlyBeyondTheTolerance) {
    SoundPlacement p(1000, 0.04);
    EXPECT_EQ(p.place(1.0, 100), 1000);
    EXPECT_EQ(p.place(1.13, 100), 1100); // 30 ms of jitter: back to back
    EXPECT_EQ(p.place(1.16, 100), 1200); // -40 ms: still within
    EXPECT_EQ(p.place(1.5, 100), 1500);  // a real gap
    EXPECT_EQ(p.place(1.5, 100), 1500);  // and a step back in time
}
