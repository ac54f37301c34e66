#include "stage/elements/ElementStage.h"
#include "stage/elements/Keycaps.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Keycaps, StayUntilAfterTheLatestShortcut) {
    ElementStage s;
    Keycaps keys(s.state, s.sim.clock);
    s.add({keys.keysBox()});
    keys.setBottom(50.4);
    keys.show(QString::fromUtf8("⌘⇧P"));
    s.advance(0.2);
    EXPECT_DOUBLE_EQ(keys.keysBox()->presented<double>(LayerProperty::opacity), 1.0);
    EXPECT_NEAR(keys.keysBox()->frame().y(), 50.4, 1e-9);
    EXPECT_NEAR(keys.keysBox()->frame().height(), 1.9 * 36, 1e-9);
    s.advance(0.8);
    keys.show(QString::fromUtf8("⌘K"));
    s.advance(1.3); // 2.3 s after the first, 1.3 s after the second
    EXPECT_DOUBLE_EQ(keys.keysBox()->opacity(), 1.0);
    s.advance(0.2);
    EXPECT_DOUBLE_EQ(keys.keysBox()->opacity(), 0.0);
    s.advance(0.5);
    EXPECT_DOUBLE_EQ(keys.keysBox()->presented<double>(LayerProperty::opacity), 0.0);
}

TEST(Keycaps, HidingDropsThePendingEndAndMovingFollowsTheCaptions) {
    ElementStage s;
    Keycaps keys(s.state, s.sim.clock);
    s.add({keys.keysBox()});
    keys.show(QStringLiteral("⌘K"));
    const auto number = keys.number();
    keys.hide();
    EXPECT_GT(keys.number(), number);
    EXPECT_DOUBLE_EQ(keys.keysBox()->opacity(), 0.0);
    keys.setBottom(120);
    EXPECT_NEAR(keys.keysBox()->frame().y(), 120, 1e-9);
    EXPECT_EQ(keys.text(), "⌘K");
}

TEST(Keycaps, TextIsDrawnAsPlainText) {
    ElementStage s;
    Keycaps keys(s.state, s.sim.clock);
    keys.show(QStringLiteral("<i>K</i>"));
    EXPECT_EQ(keys.keysLabel()->string(), "<i>K</i>");
    // A rich-text reading would measure the markup away and make the box narrower.
    EXPECT_NEAR(keys.keysBox()->frame().width(),
                TextLayer::lineWidth(keys.keysLabel()->font(), "<i>K</i>") + 2 * 0.7 * 36 + 4, 1e-9);
}

} // namespace
} // namespace vx
