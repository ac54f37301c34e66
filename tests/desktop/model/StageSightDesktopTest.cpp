// Whether the stage window counts as out of sight, with a real window manager.
#include "core/AppModel.h"
#include "platform/DefaultsSuites.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/StageWindowController.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

using namespace vx;

namespace {

bool waitFor(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(50);
    }
    return true;
}

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(StageOutOfSight, CoveredStaysInSightMinimisedOrOnAnotherDesktopDoesNot) {
    Platform platform = makeLinuxPlatform();
    platform.defaults = std::make_shared<MemoryDefaultsSuites>(kStandardSuite);
    AppModel model(platform, {"velantrix"}, platform.defaults->standard());
    model.start();
    QWidget& stage = *model.stage()->window;
    ASSERT_TRUE(waitFor([&] { return !model.stageOutOfSight(); })) << "never in sight after start";

    // An xterm over the whole stage window: the meeting still captures it, so it is in sight.
    QProcess cover;
    cover.start("xterm", {"-T", "Stage Cover", "-fa", "DejaVuSansMono"});
    QString coverId;
    ASSERT_TRUE(waitFor([&] {
        return !(coverId = run("xdotool", {"search", "--name", "^Stage Cover$"})).isEmpty();
    }));
    const QRect frame = stage.frameGeometry().adjusted(-10, -10, 10, 10);
    run("xdotool",
        {"windowsize", "--sync", coverId, QString::number(frame.width()), QString::number(frame.height())});
    run("xdotool", {"windowmove", "--sync", coverId, QString::number(frame.x()), QString::number(frame.y())});
    run("xdotool", {"windowactivate", "--sync", coverId});
    QTest::qWait(500);
    EXPECT_FALSE(model.stageOutOfSight()) << "a covered stage window counted as out of sight";
    cover.kill();
    cover.waitForFinished(3000);

    // Another desktop: the window manager unmaps the stage window there.
    run("wmctrl", {"-n", "2"});
    run("wmctrl", {"-s", "1"});
    EXPECT_TRUE(waitFor([&] { return model.stageOutOfSight(); })) << "on another desktop";
    run("wmctrl", {"-s", "0"});
    EXPECT_TRUE(waitFor([&] { return !model.stageOutOfSight(); })) << "back on its desktop";

    stage.showMinimized();
    EXPECT_TRUE(waitFor([&] { return model.stageOutOfSight(); })) << "minimised";
    stage.showNormal();
    EXPECT_TRUE(waitFor([&] { return !model.stageOutOfSight(); })) << "restored";
}
