#include "core/AppModel.h"
#include "platform/desktop/LinuxPlatform.h"
#include "stage/CaptureEngine.h"
#include "stage/StageWindowController.h"

#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(StageModelOnTheDesktop, AWindowReachesTheStageWindowAndSwitchingKeepsOneStream) {
    // Beside the stage window, so a screenshot of the stage window shows only the stage.
    Xterm alpha("Stage Alpha", {.geometry = "32x14+1610+40", .colour = "red"});
    Xterm beta("Stage Beta", {.geometry = "32x14+1610+420", .colour = "blue"});

    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());

    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return findSource(model, "Stage Alpha") && findSource(model, "Stage Beta");
    })) << "the xterms never appeared in the source list";
    const WId stageWindow = model.stage()->window->winId();
    model.stage()->window->move(0, 0);

    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    await(model.show(*findSource(model, "Stage Alpha")));
    ASSERT_TRUE(model.current());
    EXPECT_EQ(model.current()->title, "Stage Alpha");
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red) > 0.5; }))
        << "red never reached the stage window";

    await(model.show(*findSource(model, "Stage Beta")));
    EXPECT_EQ(model.current()->title, "Stage Beta");
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::blue) > 0.5; }))
        << "blue never reached the stage window";

    EXPECT_EQ(model.engine().streamsStarted(), 1);
    EXPECT_EQ(model.stage()->window->winId(), stageWindow);
}
