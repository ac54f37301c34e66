#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using T = StageView::Transition;
using D = StageView::Direction;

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

TEST(StageTransition, EachTransitionHasItsGeometryAtFixedInstants) {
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
        StageFixture s;
        s.tune([&](StageView::Settings& v) {
            v.transition = c.kind;
            v.transitionDirection = c.direction;
            v.transitionTime = 1.0;
        });
        s.holdOver(Qt::red);
        s.frame(Qt::blue);
        s.view.releaseHold();
        s.advance(c.at);
        for (const auto& p : c.probes)
            EXPECT_TRUE(p.expect(s.at(p.x, p.y)))
                << transitionTitle(c.kind).toStdString() << " " << int(c.direction) << " at " << c.at
                << " probe (" << p.x << ", " << p.y << ") = " << s.at(p.x, p.y).name().toStdString();
        // The end values stay until the completion puts everything back.
        s.advance(1.0 - c.at);
        EXPECT_EQ(s.at(160, 90), QColor(Qt::blue));
        EXPECT_TRUE(s.view.heldLayer->isHidden());
        EXPECT_TRUE(s.view.pictureHost->sublayerTransform().isIdentity());
    }
}

TEST(StageTransition, PerspectiveAndIrisSizesFollowTheStage) {
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) { v.transition = T::flip; });
    s.holdOver(Qt::red);
    s.view.releaseHold();
    EXPECT_FLOAT_EQ(s.view.pictureHost->sublayerTransform()(3, 2), -1.0f / 2176);
    s.advance(1);

    s.tune([](StageView::Settings& v) { v.transition = T::iris; });
    s.view.setPointer(PicturePoint(0, 0)); // the picture's top-left corner, the picture filling the stage
    s.view.holdPicture(false);
    s.view.releaseHold();
    const QRectF ring = s.view.irisRing->path().boundingRect();
    EXPECT_NEAR(ring.width() / 2, std::hypot(1280, 720) + 40, 0.5);
    EXPECT_NEAR(s.view.irisRing->lineWidth(), 4.32, 1e-9);
}

TEST(StageTransition, BlurOfZeroStillBlursALittle) {
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) {
        v.transition = T::blur;
        v.transitionBlur = 0;
    });
    s.holdOver(Qt::red);
    s.view.releaseHold();
    const Animation* a = s.view.captureLayer->animation("transition.filters.blur.inputRadius");
    ASSERT_TRUE(a);
    EXPECT_NEAR(std::get<double>(a->values.front()), 0.05 * 0.1 * 720, 1e-9);
}

} // namespace
} // namespace vx
