#include "stage/elements/TransitionStage.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using T = StageSettingsTypes::Transition;
using D = StageSettingsTypes::Direction;

// --- the hold

// The capture engine's countdown: the hold is released at the second frame of the new source.
struct Countdown {
    Transitions& transitions;
    int left = 2;
    void frameShown() {
        if (left > 0 && --left == 0) transitions.release();
    }
};

TEST(Hold, ReleasedAtTheSecondFrameAndFinishedByItsTransition) {
    TransitionStage s;
    s.tune([](TransitionLook& v) { v.transitionTime = 0.5; });
    s.holdOver(Qt::red);
    const auto n = s.transitions.holdNumber();
    Countdown countdown{s.transitions};
    s.frame(Qt::blue);
    countdown.frameShown();
    EXPECT_TRUE(s.held());
    EXPECT_FALSE(s.transitions.fading());
    EXPECT_EQ(s.at(160, 90), QColor(Qt::red)); // the frozen picture covers the new one
    s.advance(0.1);
    s.frame(Qt::blue);
    countdown.frameShown();
    EXPECT_TRUE(s.transitions.fading());
    s.advance(0.25);
    const QColor mid = s.at(160, 90);
    EXPECT_GT(mid.red(), 40);
    EXPECT_GT(mid.blue(), 40);
    s.advance(0.3);
    EXPECT_FALSE(s.held());
    EXPECT_FALSE(s.transitions.fading());
    EXPECT_EQ(s.transitions.holdNumber(), n + 1);
    EXPECT_TRUE(s.transitions.heldPicture()->contents().isNull());
    EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
    // The time-out of this hold comes later and finds nothing to release.
    s.advance(1.0);
    EXPECT_EQ(s.transitions.holdNumber(), n + 1);
}

TEST(Hold, ReleasedAfterOneSecondWithoutFramesAndLateFramesStartNothing) {
    TransitionStage s;
    s.holdOver(Qt::red);
    s.advance(0.99);
    EXPECT_FALSE(s.transitions.fading());
    s.advance(0.01);
    EXPECT_TRUE(s.transitions.fading());
    s.advance(0.6);
    EXPECT_FALSE(s.held());
    const auto n = s.transitions.holdNumber();
    Countdown late{s.transitions};
    late.frameShown();
    late.frameShown();
    EXPECT_FALSE(s.transitions.fading());
    EXPECT_EQ(s.transitions.holdNumber(), n);
}

TEST(Hold, NewerHoldWinsOverAnOlderTimeOutAndTransition) {
    TransitionStage s;
    s.holdOver(Qt::red);
    s.advance(0.5);
    s.frame(Qt::green);
    s.hold(false);
    s.advance(0.5); // the first hold's time-out
    EXPECT_FALSE(s.transitions.fading());
    EXPECT_EQ(s.at(160, 90), QColor(Qt::green));
    s.advance(0.5); // the second one's
    EXPECT_TRUE(s.transitions.fading());
    // A switch during the running transition freezes the live frame and ignores the old completion.
    s.advance(0.3);
    s.frame(Qt::blue);
    s.hold(false);
    EXPECT_FALSE(s.transitions.fading());
    s.advance(0.4);
    EXPECT_TRUE(s.held());
    EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
}

TEST(Hold, CutHoldsNothingAndDropsARunningHold) {
    TransitionStage s;
    s.tune([](TransitionLook& v) { v.transition = T::cut; });
    s.holdOver(Qt::red);
    EXPECT_FALSE(s.held());
    // A brief hold is made even under cut, and released with a 0.12 s fade.
    s.hold(true);
    EXPECT_TRUE(s.held());
    s.transitions.release();
    s.advance(0.13);
    EXPECT_FALSE(s.held());

    s.tune([](TransitionLook& v) { v.transition = T::fade; });
    s.hold(false);
    EXPECT_TRUE(s.held());
    s.tune([](TransitionLook& v) { v.transition = T::cut; }); // a change to cut ends the hold
    EXPECT_FALSE(s.held());
    EXPECT_FALSE(s.transitions.fading());
    EXPECT_TRUE(s.capture->animationKeys().empty());
}

TEST(Hold, NoPictureHoldsNothingAndClearsTheOneTimeTransition) {
    TransitionStage s;
    s.transitions.setOnce(T::cube);
    s.hold(false);
    EXPECT_FALSE(s.held());
    EXPECT_FALSE(s.transitions.once().has_value());
    s.state.hasPicture = true; // but no frame yet
    s.transitions.setOnce(T::cube);
    s.hold(false);
    EXPECT_FALSE(s.held());
    EXPECT_FALSE(s.transitions.once().has_value());
}

TEST(Hold, OneTimeTransitionIsUsedForTheNextReleaseOnly) {
    TransitionStage s;
    s.transitions.setOnce(T::cube);
    s.holdOver(Qt::red);
    s.transitions.release();
    EXPECT_FALSE(s.transitions.once().has_value());
    EXPECT_EQ(s.transitions.heldLayer()->zPosition(), 1.0); // the cube's
    s.advance(1);
    s.hold(false);
    s.transitions.release();
    EXPECT_EQ(s.transitions.heldLayer()->zPosition(), 0.0);
    EXPECT_TRUE(s.transitions.heldLayer()->hasAnimation("transition.opacity"));
    EXPECT_TRUE(s.capture->hasAnimation("transition.transform")); // the fade's settle
}

TEST(Hold, DurationsFollowReduceMotionBriefHoldsAndTheShortestTime) {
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
        TransitionStage s;
        s.sim.reduceMotion->setOn(c.reduce);
        s.tune([&](TransitionLook& v) {
            v.transition = c.kind;
            v.transitionTime = c.time;
        });
        s.frame(Qt::red);
        s.state.hasPicture = true;
        s.hold(c.brief);
        s.transitions.release();
        const Animation* fade = s.transitions.heldLayer()->animation("transition.opacity");
        ASSERT_TRUE(fade) << c.expected;
        EXPECT_EQ(fade->kind, Animation::Kind::basic);
        EXPECT_DOUBLE_EQ(fade->duration, c.expected);
        EXPECT_EQ(s.capture->hasAnimation("transition.transform"), c.settle) << c.expected;
        EXPECT_FALSE(s.transitions.heldLayer()->mask());
    }
}

TEST(Hold, TheFrozenStageKeepsItsBackdropAndBlurredBars) {
    TransitionStage s;
    s.capture->setContents(ElementStage::solid(Qt::red, QSize(240, 180))); // 4:3, with bars beside it
    s.state.hasPicture = true;
    s.transitions.hold(false, Qt::white, ElementStage::solid(Qt::green, QSize(16, 9)));
    EXPECT_EQ(s.at(160, 90), QColor(Qt::red));
    EXPECT_EQ(s.at(4, 90), QColor(Qt::green));
    s.transitions.drop();
    EXPECT_EQ(s.at(4, 90), QColor(Qt::black));
    s.transitions.hold(false, Qt::white, QImage()); // no blurred bars: the backdrop's colour
    EXPECT_EQ(s.at(4, 90), QColor(Qt::white));
}

// --- the transitions

bool reddish(QColor c) {
    return c.red() > 100 && c.red() > c.blue() + 60;
}
bool bluish(QColor c) {
    return c.blue() > 100 && c.blue() > c.red() + 60;
}
bool dark(QColor c) {
    return c.red() < 30 && c.green() < 30 && c.blue() < 30;
}

// Red held over a blue live picture on a 320 x 180 stage, one second per transition with the
// smooth curve (half-way in time is half-way in progress), sampled at `at` seconds.
struct Probe {
    double x, y;
    bool (*expect)(QColor);
};
struct Case {
    T kind;
    D direction;
    double at;
    std::vector<Probe> probes;
};

TEST(Transition, EachTransitionHasItsGeometryAtFixedInstants) {
    const std::vector<Case> cases = {
        // Fade: both pictures half-way.
        {T::fade, D::left, 0.5, {{160, 90, [](QColor c) { return c.red() > 90 && c.blue() > 90; }}}},
        // Slide left: the old picture, at 92 %, centred on the left edge; the new one on the right edge.
        {T::slide, D::left, 0.5, {{100, 90, reddish}, {160, 90, dark}, {250, 90, bluish}, {100, 176, dark}}},
        // Slide up: the old picture leaves through the top, the new one rises from below.
        {T::slide, D::up, 0.5, {{160, 150, reddish}, {160, 30, bluish}}},
        // Zoom: the new picture grows in the middle, not yet reaching the corners, where the old one
        // (growing and fading) still shows alone.
        {T::zoom, D::left, 0.2, {{2, 2, [](QColor c) { return c.red() > 150 && c.blue() < 10; }}}},
        {T::zoom, D::left, 0.8, {{160, 90, bluish}}},
        // Flip left: the old card turned about 54 degrees, narrower than the stage, the new card
        // showing its back (hidden); later the new card, turned the same amount from the other side.
        {T::flip, D::left, 0.4, {{160, 90, reddish}, {3, 90, dark}, {317, 90, dark}}},
        {T::flip, D::left, 0.6, {{160, 90, bluish}, {3, 90, dark}, {317, 90, dark}}},
        // Cube left half-way: the old face on the left half, the new face on the right.
        {T::cube, D::left, 0.5, {{80, 90, reddish}, {240, 90, bluish}}},
        // Iris from the centre: a hole of the new picture, the old one in the corners.
        {T::iris, D::left, 0.5, {{160, 90, bluish}, {2, 2, reddish}, {318, 178, reddish}}},
        // Blur: the old picture holds to the middle, then the new one takes over.
        {T::blur, D::left, 0.5, {{160, 90, reddish}}},
        {T::blur, D::left, 0.9, {{160, 90, bluish}}},
    };
    for (const auto& c : cases) {
        TransitionStage s;
        s.tune([&](TransitionLook& v) {
            v.transition = c.kind;
            v.transitionDirection = c.direction;
            v.transitionTime = 1.0;
        });
        s.holdOver(Qt::red);
        s.frame(Qt::blue);
        s.transitions.release();
        s.advance(c.at);
        for (const auto& p : c.probes)
            EXPECT_TRUE(p.expect(s.at(p.x, p.y)))
                << transitionTitle(c.kind).toStdString() << " " << int(c.direction) << " at " << c.at
                << " probe (" << p.x << ", " << p.y << ") = " << s.at(p.x, p.y).name().toStdString();
        // The end values stay until the completion puts everything back.
        s.advance(1.0 - c.at);
        EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
        EXPECT_FALSE(s.held());
        EXPECT_TRUE(s.host->sublayerTransform().isIdentity());
    }
}

TEST(Transition, PerspectiveAndIrisSizesFollowTheStage) {
    TransitionStage s(QSizeF(1280, 720));
    s.tune([](TransitionLook& v) { v.transition = T::flip; });
    s.holdOver(Qt::red);
    s.transitions.release();
    EXPECT_FLOAT_EQ(s.host->sublayerTransform()(3, 2), -1.0f / 2176);
    s.advance(1);

    s.tune([](TransitionLook& v) { v.transition = T::iris; });
    s.state.pointer = PicturePoint(0, 0); // the picture's top-left corner, the picture filling the stage
    s.hold(false);
    s.transitions.release();
    const QRectF ring = s.transitions.irisRing()->path().boundingRect();
    EXPECT_NEAR(ring.width() / 2, std::hypot(1280, 720) + 40, 0.5);
    EXPECT_NEAR(s.transitions.irisRing()->lineWidth(), 4.32, 1e-9);
}

TEST(Transition, BlurOfZeroStillBlursALittle) {
    TransitionStage s(QSizeF(1280, 720));
    s.tune([](TransitionLook& v) {
        v.transition = T::blur;
        v.transitionBlur = 0;
    });
    s.holdOver(Qt::red);
    s.transitions.release();
    const Animation* a = s.capture->animation("transition.filters.blur.inputRadius");
    ASSERT_TRUE(a);
    EXPECT_NEAR(std::get<double>(a->values.front()), 0.05 * 0.1 * 720, 1e-9);
}

TEST(Transition, ACompletionAfterTheTransitionsAreGoneDoesNothing) {
    TransitionStage s;
    {
        Transitions gone(s.state, s.capture, s.host, s.sim.clock, s.sim.reduceMotion);
        s.frame(Qt::red);
        s.state.hasPicture = true;
        gone.hold(false, Qt::black, QImage());
        gone.release();
    }
    s.advance(2); // the release's completion and the time-out would touch the transitions that are gone
}

} // namespace
} // namespace vx
