#include "render/RenderRig.h"
#include "support/DesktopKit.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using desktoptest::Xterm;

TEST(ProbeTabs, ReportsTheBrowserWindowsOnScreen) {
    RenderRig rig;
    Xterm mail("Inbox - Gmail", {.geometry = "40x10+100+100", .windowClass = "firefox"});
    Xterm weather("Weather today", {.geometry = "40x10+500+100", .windowClass = "chromium"});
    Xterm notes("Notes - Slack", {.geometry = "40x10+100+400"}); // not a browser
    ASSERT_TRUE(mail.ok() && weather.ok() && notes.ok());
    const QString display = qEnvironmentVariable("DISPLAY");
    const ProgramRun first = rig.run({"--probe-tabs"}, {.display = display});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_EQ(first.err, "") << "a clean run is silent";
    // Front to back: the window activated last comes first.
    const QStringList lines = QString::fromUtf8(first.out).split('\n');
    ASSERT_EQ(lines.size(), 3) << first.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith("chromium\t", Qt::CaseInsensitive)) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("\tWeather today\t-")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith("firefox\t", Qt::CaseInsensitive)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith("\tInbox - Gmail\tGmail")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "");
    // Nothing of the first run is left to change the second.
    EXPECT_EQ(rig.run({"--probe-tabs"}, {.display = display}).out, first.out);
}

} // namespace
} // namespace vx::test
