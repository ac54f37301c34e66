// Follow focus with a real window manager: the window brought to the front goes on stage.
#include "core/AppModel.h"
#include "base/DefaultsSuites.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/StageWindowController.h"

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(FollowFocus, ActivatingAnotherXtermPutsItOnStage) {
    DesktopModel rig;
    AppModel& model = rig.model;
    ASSERT_TRUE(model.hasScreenAccess());

    Xterm first("Follow One", {.geometry = "100x30+40+40"});
    ASSERT_TRUE(first.ok());
    model.toggleFollow();
    ASSERT_TRUE(model.following());
    auto onStage = [&](qint64 pid) {
        const auto* w = model.current() ? model.current()->window() : nullptr;
        return w && w->owningApplication && w->owningApplication->pid == pid;
    };
    EXPECT_TRUE(waitUntil([&] { return onStage(first.pid()); })) << "the front xterm never went on stage";

    Xterm second("Follow Two", {.geometry = "100x30+300+200"});
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(waitUntil([&] { return onStage(second.pid()); }))
        << "the activated xterm never went on stage";
    EXPECT_TRUE(model.following());

    model.toggleFollow();
    EXPECT_TRUE(waitUntil([&] { return !model.current(); }));
}

// A meeting application coming to the front gets the stage window right behind its front window,
// so the meeting's share list, front to back, offers it first.
TEST(ShareList, TheStageWindowGoesRightBehindTheMeetingWindow) {
    DesktopModel rig;
    AppModel& model = rig.model;
    const auto stage = std::uint32_t(model.stage()->window->winId());
    ASSERT_TRUE(waitUntil([&] { return model.stage()->window->isVisible(); }));

    // The ordinary window right behind the front window of a process, in the window list (our
    // floating panels stay above everything).
    auto behind = [&](qint64 pid) -> std::optional<std::uint32_t> {
        bool found = false;
        for (const auto& w : rig.platform.windowList->onScreenWindows()) {
            if (w.layer != WindowLayer::Normal) continue;
            if (found) return w.number;
            found = w.ownerPid == pid;
        }
        return std::nullopt;
    };

    // Another application in front of the stage window, then the meeting in front of both.
    Xterm other("Share Other", {.geometry = "120x50+0+0"});
    ASSERT_TRUE(other.ok());
    settle(800);
    ASSERT_EQ(behind(other.pid()), stage);

    // An xterm under a meeting application's window class.
    QProcess meeting;
    meeting.start("xterm", {"-name", "zoom", "-class", "zoom", "-T", "Share Meeting", "-geometry",
                            "100x30+60+60", "-fa", "DejaVuSansMono"});
    const QString id =
        QString::fromLatin1(output("xdotool", {"search", "--sync", "--name", "^Share Meeting$"}))
            .split('\n')
            .value(0)
            .trimmed();
    ASSERT_FALSE(id.isEmpty());
    run("xdotool", {"windowactivate", "--sync", id});
    EXPECT_TRUE(waitUntil([&] { return behind(meeting.processId()) == stage; }))
        << "the stage window is not right behind the meeting window";

    meeting.terminate();
    meeting.waitForFinished(3000);
}
