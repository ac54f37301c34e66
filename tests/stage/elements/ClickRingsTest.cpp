#include "stage/elements/ClickRings.h"
#include "stage/elements/ElementStage.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ClickRings, GrowAtThePointerAndGoAway) {
    ElementStage s(QSizeF(320, 180));
    ClickRings rings(s.state, s.sim.clock, s.sim.reduceMotion);
    s.add({rings.rippleHost()});
    withoutActions([&] { rings.layout(); });
    rings.apply({.haloOn = true});
    rings.rippleAtPointer(); // no pointer: nothing
    EXPECT_TRUE(rings.rippleHost()->sublayers().empty());
    rings.apply({.haloOn = false, .haloColor = QColor(255, 189, 51)});
    s.state.pointer = PicturePoint(0.5, 0.5);
    rings.rippleAtPointer(); // rings off: nothing
    EXPECT_TRUE(rings.rippleHost()->sublayers().empty());
    rings.apply({.haloOn = true, .haloColor = QColor(255, 189, 51)});
    rings.rippleAtPointer();
    ASSERT_EQ(rings.rippleHost()->sublayers().size(), 3u);
    s.advance(0.1);
    const QColor dot = s.at(160, 90);
    EXPECT_GT(dot.red(), 150);
    EXPECT_GT(dot.green(), 100);
    EXPECT_LT(dot.blue(), 120);
    s.advance(1.0);
    EXPECT_TRUE(rings.rippleHost()->sublayers().empty());
    // Under Reduce Motion the rings only fade.
    s.sim.reduceMotion->setOn(true);
    rings.rippleAtPointer();
    const Animation* impact = rings.rippleHost()->sublayers()[1]->animation("impact");
    ASSERT_TRUE(impact);
    EXPECT_EQ(std::get<double>(impact->children[0].values[0]), 1.6);
    EXPECT_EQ(std::get<double>(impact->children[0].values[1]), 1.6);
}

} // namespace
} // namespace vx
