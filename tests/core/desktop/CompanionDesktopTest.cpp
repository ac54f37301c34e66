#include "core/AppModel.h"
#include "core/MainTimer.h"
#include "stage/StageWindowController.h"

#include <QDir>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// The helper program: a red window whose blue dialog opens and closes on command.
class DialogProgram {
public:
    explicit DialogProgram(QStringList arguments = {}) {
        process_.start(QDir(qEnvironmentVariable("VX_BINARY_DIR"))
                           .filePath("tests/core/desktop/companion_dialog_helper"),
                       arguments);
    }
    ~DialogProgram() {
        send("quit");
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool started() { return process_.waitForStarted(5000); }
    void send(const char* command) {
        process_.write(QByteArray(command) + '\n');
        process_.waitForBytesWritten(1000);
    }

private:
    QProcess process_;
};

} // namespace

TEST(CompanionsOnTheDesktop, TheSharedProgramsDialogJoinsTheStageAndAnotherProgramsWindowNever) {
    DialogProgram program;
    ASSERT_TRUE(program.started());
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.settings().setGlowOn(true);
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return findSource(model, "Companion Host") != nullptr;
    })) << "the helper's window never appeared in the source list";
    const WId stageWindow = model.stage()->window->winId();
    model.stage()->window->move(0, 0);
    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };

    await(model.show(*findSource(model, "Companion Host")));
    ASSERT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red) > 0.5; }))
        << "the shared window never reached the stage";

    program.send("open");
    EXPECT_TRUE(waitUntil([&] {
        return model.mainTimer().companionScreen() && colourShare(stagePicture(), Qt::blue) > 0.3;
    })) << "the dialog never joined the stage";
    const QString shot = QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("companion-stage.png");
    stagePicture().save(shot);
    EXPECT_EQ(model.mainTimer().companions().size(), 1u);

    program.send("close");
    EXPECT_TRUE(waitUntil([&] {
        return !model.mainTimer().companionScreen() && colourShare(stagePicture(), Qt::blue) < 0.01 &&
               colourShare(stagePicture(), Qt::red) > 0.5;
    })) << "the stage kept the closed dialog";

    // Another program's window over the shared one: never a companion, never on stage.
    Xterm other("Not A Companion", {.geometry = "20x8+1600+150", .colour = "green"});
    settle(1500);
    EXPECT_TRUE(model.mainTimer().companions().empty());
    EXPECT_FALSE(model.mainTimer().companionScreen());
    EXPECT_LT(colourShare(stagePicture(), Qt::green), 0.01);
    EXPECT_GT(colourShare(stagePicture(), Qt::red), 0.5);
}

TEST(WindowOutlineOnTheDesktop, TheGlowHugsTheVisibleOutlineOfAWindowDrawnWithAlpha) {
    DialogProgram program({"--translucent"});
    ASSERT_TRUE(program.started());
    DesktopModel rig;
    AppModel& model = rig.model;
    model.settings().setGlowOn(true);
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return findSource(model, "Companion Host") != nullptr;
    }));
    await(model.show(*findSource(model, "Companion Host")));
    EXPECT_TRUE(waitUntil([&] { return model.mainTimer().sourceShape().has_value(); }))
        << "the outline was never measured";
    const auto shape = model.mainTimer().sourceShape().value_or(WindowShape{});
    EXPECT_NEAR(shape.left, 16, 1);
    EXPECT_NEAR(shape.radius, 12, 2);
    EXPECT_NEAR(model.glow().radius, shape.radius + 1.5, 1e-9);
}
