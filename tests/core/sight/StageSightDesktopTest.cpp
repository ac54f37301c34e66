// Whether the stage window counts as out of sight, with a real window manager.
#include "core/AppModel.h"
#include "base/DefaultsSuites.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/StageWindowController.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {
QString text(const QString& program, const QStringList& args) {
    return QString::fromLocal8Bit(output(program, args)).trimmed();
}
} // namespace

TEST(StageOutOfSight, CoveredStaysInSightMinimisedOrOnAnotherDesktopDoesNot) {
    DesktopModel rig;
    AppModel& model = rig.model;
    QWidget& stage = *model.stage()->window;
    ASSERT_TRUE(waitUntil([&] { return !model.stageOutOfSight(); })) << "never in sight after start";

    // An xterm over the whole stage window: the meeting still captures it, so it is in sight.
    QProcess cover;
    cover.start("xterm", {"-T", "Stage Cover", "-fa", "DejaVuSansMono"});
    QString coverId;
    ASSERT_TRUE(waitUntil([&] {
        return !(coverId = text("xdotool", {"search", "--name", "^Stage Cover$"})).isEmpty();
    }));
    const QRect frame = stage.frameGeometry().adjusted(-10, -10, 10, 10);
    text("xdotool",
         {"windowsize", "--sync", coverId, QString::number(frame.width()), QString::number(frame.height())});
    text("xdotool",
         {"windowmove", "--sync", coverId, QString::number(frame.x()), QString::number(frame.y())});
    text("xdotool", {"windowactivate", "--sync", coverId});
    QTest::qWait(500);
    EXPECT_FALSE(model.stageOutOfSight()) << "a covered stage window counted as out of sight";
    cover.kill();
    cover.waitForFinished(3000);

    // Another desktop: the window manager unmaps the stage window there.
    text("wmctrl", {"-n", "2"});
    text("wmctrl", {"-s", "1"});
    EXPECT_TRUE(waitUntil([&] { return model.stageOutOfSight(); })) << "on another desktop";
    text("wmctrl", {"-s", "0"});
    EXPECT_TRUE(waitUntil([&] { return !model.stageOutOfSight(); })) << "back on its desktop";

    stage.showMinimized();
    EXPECT_TRUE(waitUntil([&] { return model.stageOutOfSight(); })) << "minimised";
    stage.showNormal();
    EXPECT_TRUE(waitUntil([&] { return !model.stageOutOfSight(); })) << "restored";
}
