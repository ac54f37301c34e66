#include "controls/BrandField.h"
#include "controls/OptionCard.h"
#include "core/AppModel.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/CornerPicker.h"
#include "ui/panel/EffectOptions.h"
#include "ui/panel/EffectTile.h"
#include "ui/panel/EffectTiles.h"
#include "ui/panel/EffectsSection.h"

#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// The path through the effects section: an effect from its tile, its words typed in its card, then
// the camera's card and a corner picked on its map.
TEST(PanelOnTheDesktop, AnEffectTileAndTheCameraCardDriveTheStage) {
    Xterm page("Panel Effects", {.geometry = "70x20+1560+40", .colour = "white"});
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.stage()->window->move(0, 0);
    ASSERT_TRUE(waitForSource(model, "Panel Effects"));
    await(model.show(*findSource(model, "Panel Effects")));
    const WId stageWindow = model.stage()->window->winId();
    auto stagePicture = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    // White in the lower middle of the stage, where the line of text will go.
    auto lowerWhite = [&] {
        const QImage img = stagePicture();
        return colourShare(img.copy(img.width() / 4, img.height() * 3 / 4, img.width() / 2, img.height() / 4),
                           Qt::white, Area::whole);
    };
    ASSERT_TRUE(waitUntil([&] { return lowerWhite() > 0.5; })) << "the white window never reached the stage";
    const double before = lowerWhite();

    ControlPanelView panel(model, {}, true);
    panel.resize(ControlPanelView::kWidth, 900);
    panel.move(1100, 40);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* section = panel.findChild<EffectsSection*>();
    ASSERT_TRUE(section);
    // The card once it stands, scrolled into view with the control `W` in it.
    auto cardControl = [&]<class W>(EffectOptions::Card card, W*& control) {
        OptionCard* c = nullptr;
        if (!waitUntil([&] { return (c = section->options()->card(card)) != nullptr; })) return false;
        control = c->findChild<W*>();
        if (control) panel.scrollArea()->ensureWidgetVisible(control);
        return control != nullptr;
    };

    // The Text tile turns the line on; its card takes the words.
    auto* text = qobject_cast<EffectTile*>(section->tiles()->tile("Text"));
    ASSERT_TRUE(text);
    panel.scrollArea()->ensureWidgetVisible(text);
    QTest::mouseClick(text, Qt::LeftButton);
    ASSERT_TRUE(model.settings().textOn());
    BrandField* field = nullptr;
    ASSERT_TRUE(cardControl(EffectOptions::Card::caption, field));
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClicks(field, "Quarterly numbers, second column");
    EXPECT_EQ(model.settings().stageText(), "Quarterly numbers, second column");
    EXPECT_TRUE(waitUntil([&] { return lowerWhite() < before - 0.03; }))
        << "the line of text never darkened the bottom of the stage";
    EXPECT_FALSE(model.stage()->view->captions().captionBox()->isHidden());

    // The Camera tile brings its card; the top left dot moves the camera there.
    QTest::mouseClick(section->tiles()->tile("Camera"), Qt::LeftButton);
    ASSERT_TRUE(model.settings().cameraOn());
    CornerPicker* picker = nullptr;
    ASSERT_TRUE(cardControl(EffectOptions::Card::camera, picker));
    CornerDot* topLeft = nullptr;
    for (CornerDot* d : picker->dots())
        if (d->corner() == StageSettings::Corner::topLeft) topLeft = d;
    ASSERT_TRUE(topLeft);
    QTest::mouseClick(topLeft, Qt::LeftButton);
    EXPECT_EQ(model.settings().cameraCorner(), StageSettings::Corner::topLeft);
    // The stage's camera bubble goes to the top left (layer points: y grows upwards).
    StageView& view = *model.stage()->view;
    EXPECT_TRUE(waitUntil([&] {
        const QRectF frame = view.camera().cameraFrame();
        return frame.center().x() < view.bounds().width() / 2 &&
               frame.center().y() > view.bounds().height() / 2;
    })) << "the camera stayed at "
        << view.camera().cameraFrame().x() << "," << view.camera().cameraFrame().y();

    panel.raise();
    QTest::qWait(200);
    // This desktop has no camera: the model soon switches it off again ("No camera found."), and
    // the card fades out with it, so nothing of the card is held past the pick.
    if (OptionCard* card = section->options()->card(EffectOptions::Card::camera))
        panel.scrollArea()->ensureWidgetVisible(card);
    QTest::qWait(200);
    const QString out = QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("test-output/panel");
    QDir().mkpath(out);
    panel.screen()->grabWindow(panel.winId()).save(QDir(out).filePath("effects-desktop.png"));
    stagePicture().save(QDir(out).filePath("effects-desktop-stage.png"));
}

} // namespace
