#include "stage/elements/ElementStage.h"
#include "stage/elements/NameTag.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Spot = StageSettingsTypes::NameTagSpot;
using Size = StageSettingsTypes::NameTagSize;

struct TagStage : ElementStage {
    std::vector<QRectF> obstacles;
    NameTag tag{state, sim.clock, sim.reduceMotion, [this] { return obstacles; }};
    TagStage() { add({tag.nameBox()}); }
    double opacity() const { return tag.nameBox()->presented<double>(LayerProperty::opacity); }
};

TEST(NameTag, EntersAfterItsDelayAndLeaves) {
    TagStage s;
    s.tag.show(QImage(), "First", 0.3);
    s.tag.show(QImage(), "Keynote", 0.3); // before the first entered
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 0.0);
    s.advance(0.29);
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 0.0);
    s.advance(0.02);
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 1.0);
    s.advance(0.35);
    EXPECT_DOUBLE_EQ(s.opacity(), 1.0);
    EXPECT_EQ(s.tag.nameLabel()->string(), "Keynote");
    s.advance(1.8 - 0.35);
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 0.0);
    // Placement: medium on a 720-high stage is 32.4 points, the lower spot centred at H/3.
    const QRectF tag = s.tag.nameBox()->frame();
    EXPECT_NEAR(tag.height(), 1.6 * 32.4 + 0.6 * 32.4, 1e-9);
    EXPECT_NEAR(tag.center().y(), 240, 1e-9);
    EXPECT_NEAR(tag.center().x(), 640, 1e-9);
    // Under Reduce Motion the tag enters at once.
    s.sim.reduceMotion->setOn(true);
    s.tag.show(QImage(), "Notes", 0.3);
    s.sim.clock->runDue();
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 1.0);
}

TEST(NameTag, WithoutANameNeverShowsThePreviousOne) {
    TagStage s;
    s.tag.showNow(QImage(), "Secret Plans");
    s.tag.showNow(QImage(), "");
    EXPECT_DOUBLE_EQ(s.tag.nameBox()->opacity(), 0.0);
    s.tag.show(QImage(), "Secret Plans", 0.3);
    s.advance(3);
    s.tag.show(QImage(), "", 0.3); // a source without an owner or a title
    for (int i = 0; i < 30; ++i) {
        s.advance(0.1);
        EXPECT_DOUBLE_EQ(s.opacity(), 0.0);
    }
}

TEST(NameTag, HidingDropsAnAnnouncementOnItsWay) {
    TagStage s;
    s.tag.show(QImage(), "Keynote", 0.3);
    s.tag.hide();
    s.advance(1);
    EXPECT_DOUBLE_EQ(s.opacity(), 0.0);
    s.tag.showNow(QImage(), "Keynote");
    s.tag.hide();
    s.advance(0.2);
    EXPECT_GT(s.opacity(), 0.0); // fading
    s.advance(0.3);
    EXPECT_DOUBLE_EQ(s.opacity(), 0.0);
}

TEST(NameTag, StepsOffObstaclesAndStaysOnStage) {
    TagStage s;
    const double m = 0.04 * 720;
    s.obstacles = {QRectF(400, 200, 480, 68)};
    s.tag.showNow(QImage(), "Keynote");
    EXPECT_NEAR(s.tag.nameBox()->frame().y(), 268 + m / 2, 1e-9);
    // A top-row tag over an obstacle in its corner moves below it, clamped to the bottom margin.
    s.obstacles = {QRectF(0, 0, 1280, 720)};
    s.tag.apply({.nameTagSpot = Spot::topLeft});
    EXPECT_NEAR(s.tag.nameBox()->frame().y(), m, 1e-9);
    EXPECT_NEAR(s.tag.nameBox()->frame().x(), m, 1e-9);
    // A long name is cut to the stage less its margins.
    s.tag.showNow(QImage(), QString(400, 'W'));
    EXPECT_NEAR(s.tag.nameBox()->frame().width(), 1280 - 2 * m, 1e-9);
}

TEST(NameTag, SizeFollowsTheSettingDownToItsMinimum) {
    struct Case {
        double height;
        Size size;
        double font;
    };
    for (const Case& c : {Case{720, Size::small, 21.6}, Case{720, Size::medium, 32.4},
                          Case{720, Size::large, 46.8}, Case{200, Size::medium, 12}}) {
        TagStage s;
        s.state.size = QSizeF(c.height * 16 / 9, c.height);
        s.tag.apply({.nameTagSize = c.size});
        s.tag.showNow(QImage(), "Editor");
        EXPECT_NEAR(s.tag.nameLabel()->font().pointSizeF(), c.font, 1e-9) << c.height;
    }
}

} // namespace
} // namespace vx
