#include "core/AppModel.h"
#include "platform/desktop/LinuxPlatform.h"
#include "platform/keys/KeysSession.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"

#include <gtest/gtest.h>

#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::keystest;

// The whole road on a real desktop: the main timer reads the pointer over a shared xterm, a click
// in the xterm rings on the stage, the stage window itself takes the pointer away, and moving with
// Control held draws.
TEST(PointerOnTheDesktop, ClicksRingMovesDrawAndOurWindowsHideTheCursor) {
    DesktopModel rig;
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage() && model.stageView());
    // Away from the xterm, so each can be pointed at on its own.
    model.stage()->window->move(900, 500);
    FocusedXterm xterm("vx-pointer-stage"); // at +50+50
    ASSERT_TRUE(xterm.ok());
    xdotool({"key", "ctrl+alt+Tab"});
    ASSERT_TRUE(
        waitUntil([&] { return model.current() && model.current()->title == "vx-pointer-stage"; }, 15000));
    ASSERT_TRUE(waitUntil(
        [&] { return model.stageView()->hasPicture() && model.mainTimer().sourceRect().has_value(); },
        15000));
    StageView& view = *model.stageView();

    model.settings().setHaloOn(true);
    model.applySettings();
    const QPoint inside = model.mainTimer().sourceRect()->qt().center().toPoint();
    pointerTo(inside);
    ASSERT_TRUE(waitUntil([&] { return view.pointer().has_value(); }));
    EXPECT_TRUE(model.engine().cursorShown());
    EXPECT_NEAR(view.pointer()->x, 0.5, 0.02);
    EXPECT_NEAR(view.pointer()->y, 0.5, 0.02);

    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !view.clickRings().rippleHost()->sublayers().empty(); }));

    // Over the stage window the pointer is not free: no pointer on stage, no captured cursor.
    pointerTo(model.stage()->window->geometry().center());
    EXPECT_TRUE(waitUntil([&] { return !view.pointer() && !model.engine().cursorShown(); }));

    // Control held while moving over the xterm draws a stroke on the stage.
    model.settings().setDrawOn(true);
    model.applySettings();
    pointerTo(inside);
    ASSERT_TRUE(waitUntil([&] { return view.pointer().has_value(); }));
    xdotool({"keydown", "ctrl"});
    for (int i = 0; i < 5; ++i) {
        pointerBy(12, 6);
        settle(40);
    }
    const bool drew = waitUntil([&] {
        const auto& active = model.stageInk().active();
        return active && active->points.size() >= 2;
    });
    xdotool({"keyup", "ctrl"});
    EXPECT_TRUE(drew);
    pointerBy(5, 5);
    EXPECT_TRUE(waitUntil([&] { return !model.stageInk().active(); })) << "releasing Control ends the stroke";
}
