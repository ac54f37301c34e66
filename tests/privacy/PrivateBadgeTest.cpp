#include "privacy/PrivateBadge.h"

#include "platform/sim/SimPlatform.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PrivateBadgePlacement, SitsBelowTheTopEdgeOrInTheMiddleOfShortWindows) {
    const QSizeF badge(300, 90);
    struct Case {
        QRectF window;
        double top;
    } cases[] = {
        {QRectF(100, 200, 800, 600), 252}, // 52 points below the top edge
        {QRectF(100, 200, 800, 150), 230}, // shorter than badge + 104: the middle
        {QRectF(100, 200, 800, 90), 200},  // no taller than the badge: flush with the top
        {QRectF(100, 200, 800, 40), 200},
    };
    for (const Case& c : cases) {
        const QRectF r = PrivateBadge::placement(c.window, badge);
        EXPECT_DOUBLE_EQ(r.top(), c.top) << c.window.height();
        EXPECT_DOUBLE_EQ(r.center().x(), c.window.center().x());
        EXPECT_EQ(r.size(), badge);
    }
}

class PrivateBadgeTimeline : public ::testing::Test {
protected:
    SimPlatform sim;
    std::shared_ptr<SteppedClock> clock = sim.clock;
    PrivateBadge badge{sim.platform()};
    double opacity() const { return badge.window.content->presented<double>(LayerProperty::opacity); }
};

TEST_F(PrivateBadgeTimeline, FadesInStaysAndFadesOut) {
    badge.show(QRectF(100, 100, 800, 600), 0x400001, "Mail is on your privacy list");
    EXPECT_TRUE(badge.visible);
    EXPECT_EQ(badge.window.above, 0x400001u);
    EXPECT_EQ(badge.lastShown->text, "Mail is on your privacy list");
    clock->advance(0.1);
    EXPECT_GT(opacity(), 0.2);
    EXPECT_LT(opacity(), 0.8);
    clock->advance(1.0);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    clock->advance(1.3); // 2.4 s: fading out
    EXPECT_TRUE(badge.visible);
    EXPECT_LT(opacity(), 1.0);
    clock->advance(0.3); // 2.7 s: gone
    EXPECT_FALSE(badge.visible);
    EXPECT_FALSE(badge.window.visible);
}

TEST_F(PrivateBadgeTimeline, ANewerBadgeTakesOverTheOlderOnesFade) {
    badge.show(QRectF(0, 0, 800, 600), 1, "One is on your privacy list");
    clock->advance(1.0);
    badge.show(QRectF(0, 0, 800, 600), 2, "Two keeps this window private");
    clock->advance(1.8); // the first badge's fade would have ended by now
    EXPECT_TRUE(badge.visible);
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    EXPECT_EQ(badge.window.above, 2u);
    clock->advance(0.9); // 2.7 s after the second show
    EXPECT_FALSE(badge.visible);
}

TEST_F(PrivateBadgeTimeline, WithoutACompositingManagerItShowsOpaqueAndGoesAtOnce) {
    sim.overlaySupport->translucent = [] { return false; };
    badge.show(QRectF(0, 0, 800, 600), 1, "One is on your privacy list");
    EXPECT_DOUBLE_EQ(opacity(), 1.0);
    clock->advance(2.21);
    EXPECT_FALSE(badge.visible);
}

} // namespace
} // namespace vx
