#include "core/AppModel.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"

#include <QDir>
#include <QScreen>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(StagePictureOnTheDesktop, ATallWindowGetsBlurredBarsAndTheCaptionStackSitsOverIt) {
    // Much taller than the stage's 16:9, beside the stage window.
    Xterm tall("Tall Notes", {.geometry = "30x40+1560+40", .colour = "yellow"});
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.settings().setBackdrop(StageSettingsTypes::Backdrop::blurred);
    model.settings().setStageText(QStringLiteral("Quarterly review"));
    model.settings().setTextOn(true);
    ASSERT_TRUE(waitUntil([&] {
        await(model.reloadSources());
        return findSource(model, "Tall Notes") != nullptr;
    }));
    const WId stageWindow = model.stage()->window->winId();
    model.stage()->window->move(0, 0);
    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    await(model.show(*findSource(model, "Tall Notes")));
    StageView& view = *model.stage()->view;
    view.setLiveCaption(QStringLiteral("and that is why the numbers in the second column went up"));
    view.showKeys(QStringLiteral("⌘⇧K"));

    // The bars beside the picture take its colour, darkened and blurred, instead of black.
    const auto barColour = [&] {
        const QImage img = stagePicture();
        return img.pixelColor(img.width() / 20, img.height() / 2);
    };
    EXPECT_TRUE(waitUntil([&] {
        const QColor c = barColour();
        return c.red() > 60 && c.green() > 60 && c.blue() < c.red() / 2;
    })) << "the bars stayed "
        << barColour().name().toStdString();
    settle(1000); // the switch's transition and the name tag are over
    const QImage shot = stagePicture();
    shot.save(QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("stage-overlays.png"));
    // Darker than the window itself: the backdrop never competes with the picture.
    EXPECT_LT(barColour().red(), 235);
    // The live caption box near the bottom, the stage text line above it.
    const int midX = shot.width() / 2;
    const QColor live = shot.pixelColor(midX, shot.height() - int(0.08 * shot.height()));
    EXPECT_LT(live.red(), 120) << "no dark caption box at the bottom";
    EXPECT_FALSE(view.captions().captionBox()->isHidden());
    EXPECT_GT(view.captions().captionBox()->frame().y(), view.captions().liveBox()->frame().bottom());
    EXPECT_GT(view.keycaps().keysBox()->frame().y(), view.captions().captionBox()->frame().bottom());
}
