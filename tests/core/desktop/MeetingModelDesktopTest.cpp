#include "core/AppModel.h"
#include "meeting/MeetingPromptView.h"
#include "stage/StageWindowController.h"

#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// A browser window with a meeting page, as far as the window list can tell.
const char* const kMeetingPage = "Meet - abc-defg-hij - Mozilla Firefox";

// Client windows as the window manager stacks them, bottom first.
QList<std::uint32_t> stackingBottomFirst() {
    QList<std::uint32_t> out;
    const QString text = QString::fromLatin1(output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
    static const QRegularExpression id("0x[0-9a-f]+");
    for (auto it = id.globalMatch(text); it.hasNext();)
        out << it.next().captured(0).toUInt(nullptr, 16);
    return out;
}

std::uint32_t windowNamed(const QString& title) {
    return QString::fromLatin1(output("xdotool", {"search", "--name", "^" + title + "$"}))
        .split('\n')
        .value(0)
        .trimmed()
        .toUInt();
}

} // namespace

TEST(MeetingModelOnTheDesktop, TheTipPutsTheStageWindowFirstAndGoesWithTheCall) {
    DesktopModel rig;
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    Xterm other("vx-other-program", {.geometry = "40x10+200+500"});
    const QString page = kMeetingPage;
    Xterm browser(page, {.geometry = "60x10+100+300", .windowClass = "Firefox"});
    ASSERT_TRUE(other.ok() && browser.ok());
    const std::uint32_t stage = std::uint32_t(model.stage()->window->winId());
    const std::uint32_t meeting = windowNamed(page);
    settle(500);
    const auto before = stackingBottomFirst();
    ASSERT_LT(before.indexOf(stage), before.indexOf(windowNamed("vx-other-program")));

    MeetingPrompt& tip = model.meetingControl().watcher().prompt();
    MicrophoneRecording call;
    ASSERT_TRUE(call.started()) << "parec did not start";
    ASSERT_TRUE(waitUntil([&] { return tip.panel() && tip.panel()->isVisible(); }, 10000))
        << "no tip while the microphone records";
    settle(500); // faded in

    QPushButton* button = tip.view()->putFirstButton();
    pointerTo(button->mapToGlobal(button->rect().center()));
    xdotool({"click", "1"});
    // Right below the meeting's window: above the other program's, which it was below before.
    const std::uint32_t otherWindow = windowNamed("vx-other-program");
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto now = stackingBottomFirst();
            return now.indexOf(otherWindow) < now.indexOf(stage) && now.indexOf(stage) < now.indexOf(meeting);
        },
        5000))
        << QString::fromLatin1(output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})).toStdString();
    EXPECT_TRUE(waitUntil([&] { return !tip.isShown(); }, 3000));
}

TEST(MeetingModelOnTheDesktop, EndingTheCallHidesTheTip) {
    DesktopModel rig;
    Xterm browser(kMeetingPage, {.geometry = "60x10+100+300", .windowClass = "Firefox"});
    ASSERT_TRUE(browser.ok());
    MeetingPrompt& tip = rig.model.meetingControl().watcher().prompt();
    MicrophoneRecording call;
    ASSERT_TRUE(call.started());
    ASSERT_TRUE(waitUntil([&] { return tip.panel() && tip.panel()->isVisible(); }, 10000));
    call.stop();
    EXPECT_TRUE(waitUntil([&] { return !tip.panel()->isVisible(); }, 6000))
        << "the tip stayed after the call";
}
