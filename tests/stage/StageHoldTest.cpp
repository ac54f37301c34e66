#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using T = StageView::Transition;

// The capture engine's countdown: the hold is released at the second frame of the new source.
struct Countdown {
    StageView& view;
    int left = 2;
    void frameShown() {
        if (left > 0 && --left == 0) view.releaseHold();
    }
};

bool held(StageView& v) {
    return !v.heldLayer->isHidden();
}

TEST(StageHold, ReleasedAtTheSecondFrameAndFinishedByItsTransition) {
    StageFixture s;
    s.tune([](StageView::Settings& v) { v.transitionTime = 0.5; });
    s.holdOver(Qt::red);
    const auto n = s.view.holdNumber;
    Countdown countdown{s.view};
    s.frame(Qt::blue);
    countdown.frameShown();
    EXPECT_TRUE(held(s.view));
    EXPECT_FALSE(s.view.fading);
    EXPECT_EQ(s.at(160, 90), QColor(Qt::red)); // the frozen picture covers the new one
    s.advance(0.1);
    s.frame(Qt::blue);
    countdown.frameShown();
    EXPECT_TRUE(s.view.fading);
    s.advance(0.25);
    const QColor mid = s.at(160, 90);
    EXPECT_GT(mid.red(), 40);
    EXPECT_GT(mid.blue(), 40);
    s.advance(0.3);
    EXPECT_FALSE(held(s.view));
    EXPECT_FALSE(s.view.fading);
    EXPECT_EQ(s.view.holdNumber, n + 1);
    EXPECT_TRUE(s.view.heldPicture->contents().isNull());
    EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
    // The time-out of this hold comes later and finds nothing to release.
    s.advance(1.0);
    EXPECT_EQ(s.view.holdNumber, n + 1);
}

TEST(StageHold, ReleasedAfterOneSecondWithoutFramesAndLateFramesStartNothing) {
    StageFixture s;
    s.holdOver(Qt::red);
    s.advance(0.99);
    EXPECT_FALSE(s.view.fading);
    s.advance(0.01);
    EXPECT_TRUE(s.view.fading);
    s.advance(0.6);
    EXPECT_FALSE(held(s.view));
    const auto n = s.view.holdNumber;
    Countdown late{s.view};
    late.frameShown();
    late.frameShown();
    EXPECT_FALSE(s.view.fading);
    EXPECT_EQ(s.view.holdNumber, n);
}

TEST(StageHold, NewerHoldWinsOverAnOlderTimeOutAndTransition) {
    StageFixture s;
    s.holdOver(Qt::red);
    s.advance(0.5);
    s.frame(Qt::green);
    s.view.holdPicture(false);
    s.advance(0.5); // the first hold's time-out
    EXPECT_FALSE(s.view.fading);
    EXPECT_EQ(s.at(160, 90), QColor(Qt::green));
    s.advance(0.5); // the second one's
    EXPECT_TRUE(s.view.fading);
    // A switch during the running transition freezes the live frame and ignores the old completion.
    s.advance(0.3);
    s.frame(Qt::blue);
    s.view.holdPicture(false);
    EXPECT_FALSE(s.view.fading);
    s.advance(0.4);
    EXPECT_TRUE(held(s.view));
    EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
}

TEST(StageHold, CutHoldsNothingAndDropsARunningHold) {
    StageFixture s;
    s.tune([](StageView::Settings& v) { v.transition = T::cut; });
    s.holdOver(Qt::red);
    EXPECT_FALSE(held(s.view));
    // A brief hold is made even under cut, and released with a 0.12 s fade.
    s.view.holdPicture(true);
    EXPECT_TRUE(held(s.view));
    s.view.releaseHold();
    s.advance(0.13);
    EXPECT_FALSE(held(s.view));

    s.tune([](StageView::Settings& v) { v.transition = T::fade; });
    s.view.holdPicture(false);
    EXPECT_TRUE(held(s.view));
    s.tune([](StageView::Settings& v) { v.transition = T::cut; }); // a change to cut ends the hold
    EXPECT_FALSE(held(s.view));
    EXPECT_FALSE(s.view.fading);
    EXPECT_TRUE(s.view.captureLayer->animationKeys().empty());
}

TEST(StageHold, NoPictureHoldsNothingAndClearsTheOneTimeTransition) {
    StageFixture s;
    s.view.setTransitionOnce(T::cube);
    s.view.holdPicture(false);
    EXPECT_FALSE(held(s.view));
    EXPECT_FALSE(s.view.pendingTransition().has_value());
    s.view.setHasPicture(true); // but no frame yet
    s.view.setTransitionOnce(T::cube);
    s.view.holdPicture(false);
    EXPECT_FALSE(held(s.view));
    EXPECT_FALSE(s.view.pendingTransition().has_value());
}

TEST(StageHold, OneTimeTransitionIsUsedForTheNextReleaseOnly) {
    StageFixture s;
    s.view.setTransitionOnce(T::cube);
    s.holdOver(Qt::red);
    s.view.releaseHold();
    EXPECT_FALSE(s.view.pendingTransition().has_value());
    EXPECT_EQ(s.view.heldLayer->zPosition(), 1.0); // the cube's
    s.advance(1);
    s.view.holdPicture(false);
    s.view.releaseHold();
    EXPECT_EQ(s.view.heldLayer->zPosition(), 0.0);
    EXPECT_TRUE(s.view.heldLayer->hasAnimation("transition.opacity"));
    EXPECT_TRUE(s.view.captureLayer->hasAnimation("transition.transform")); // the fade's settle
}

TEST(StageHold, DurationsFollowReduceMotionBriefHoldsAndTheShortestTime) {
    const struct {
        bool reduce, brief;
        T kind;
        double time, expected;
        bool settle;
    } cases[] = {
        {true, false, T::iris, 0.6, 0.25, false},  {true, true, T::cube, 0.6, 0.12, false},
        {false, true, T::slide, 0.6, 0.12, false}, {false, false, T::fade, 0.05, 0.15, true},
        {false, false, T::fade, 0.8, 0.8, true},
    };
    for (const auto& c : cases) {
        StageFixture s;
        s.sim.reduceMotion->setOn(c.reduce);
        s.tune([&](StageView::Settings& v) {
            v.transition = c.kind;
            v.transitionTime = c.time;
        });
        s.frame(Qt::red);
        s.view.setHasPicture(true);
        s.view.holdPicture(c.brief);
        s.view.releaseHold();
        const Animation* fade = s.view.heldLayer->animation("transition.opacity");
        ASSERT_TRUE(fade) << c.expected;
        EXPECT_EQ(fade->kind, Animation::Kind::basic);
        EXPECT_DOUBLE_EQ(fade->duration, c.expected);
        EXPECT_EQ(s.view.captureLayer->hasAnimation("transition.transform"), c.settle) << c.expected;
        EXPECT_FALSE(s.view.heldLayer->mask());
    }
}

} // namespace
} // namespace vx
