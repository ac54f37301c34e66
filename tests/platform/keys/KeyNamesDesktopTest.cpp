#include "platform/keys/KeysSession.h"
#include "model/KeyCombo.h"
#include "platform/x11/X11KeyNames.h"

using namespace vx;
using namespace vx::keystest;

// The keymap is followed on a thread of its own, so a new layout shows a moment after it is set.
TEST(X11KeyNames, FollowsTheServersLayout) {
    X11KeyNames names;
    EXPECT_EQ(names.layoutName(0), QStringLiteral("a"));
    EXPECT_EQ((KeyCombo{13, 0x1800}.displayText(&names)), QStringLiteral("Ctrl+Alt+W"));
    ASSERT_EQ(run("setxkbmap", {"fr"}), 0);
    EXPECT_TRUE(waitUntil([&] { return names.layoutName(0) == QStringLiteral("q"); }, 5000));
    EXPECT_EQ((KeyCombo{13, 0x1800}.displayText(&names)), QStringLiteral("Ctrl+Alt+Z"));
    ASSERT_EQ(run("setxkbmap", {"us"}), 0);
    EXPECT_TRUE(waitUntil([&] { return names.layoutName(0) == QStringLiteral("a"); }, 5000));
}
