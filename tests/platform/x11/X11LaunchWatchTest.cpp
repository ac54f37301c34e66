#include "platform/x11/X11LaunchWatch.h"

#include <gtest/gtest.h>

#include "support/DesktopKit.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

struct Seen {
    std::uint32_t window = 0;
    RunningApplication owner;
};

TEST(X11LaunchWatch, EachNewWindowIsReportedOnceWithItsProcessAndApplication) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
    auto watch = makeX11LaunchWatch();
    std::vector<Seen> seen;
    QObject::connect(watch.get(), &LaunchWatch::windowCreated,
                     [&](std::uint32_t window, const RunningApplication& owner) {
                         seen.push_back({window, owner});
                     });
    Xterm first("Watched One", {.windowClass = "WatchedTerm", .focus = false});
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); })) << "no new window was reported";
    ASSERT_TRUE(succeeds("xdotool", {"search", "--sync", "--name", "^Watched One$"}));
    settle(300);
    ASSERT_EQ(seen.size(), 1u) << "the window manager's frame or a second report came through";
    EXPECT_EQ(seen[0].owner.appId, "WatchedTerm");
    EXPECT_EQ(seen[0].owner.pid, first.pid());

    Xterm second("Watched Two", {.windowClass = "WatchedTerm", .focus = false});
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[1].owner.pid, second.pid());
}

} // namespace
