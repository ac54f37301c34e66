#include "controls/ChoiceBar.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/PanelHeader.h"
#include "model/StageSettingsEnums.h"
#include "ui/settings/LookTab.h"
#include "ui/settings/PositionPicker.h"
#include "ui/settings/SettingsView.h"
#include "stage/StageView.h"

#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(LookTabOnTheDesktop, ThePanelOpensTheSettingsWindowAndTheStageFollowsALookSetting) {
    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stageView());
    model.settings().setBackdrop(StageSettings::Backdrop::black);
    auto defaults = model.platform().defaults->standard();

    // The shell's way in: the panel's Settings button opens the one settings window.
    std::unique_ptr<SettingsView> settings;
    PanelHooks hooks;
    hooks.openSettings = [&] {
        if (!settings) settings = std::make_unique<SettingsView>(model, defaults);
        settings->open({});
    };
    ControlPanelView panel(model, hooks, true);
    panel.resize(ControlPanelView::kWidth, 700);
    panel.move(1400, 40);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QWidget* button = panel.header()->settingsButton();
    ASSERT_TRUE(button->isEnabled());
    clickCentre(button);
    ASSERT_TRUE(waitUntil([&] { return settings && settings->isVisible(); })) << "the button opened nothing";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings.get()));
    EXPECT_EQ(settings->currentTag(), "look");

    // "White" under "Around the picture", scrolled into view and clicked as a presenter would.
    ChoiceBar* bar = nullptr;
    for (auto* b : settings->findChildren<ChoiceBar*>())
        if (b->accessibleName() == "Colour around the picture") bar = b;
    ASSERT_TRUE(bar);
    ChoiceCell* white = bar->cells().at(3);
    ASSERT_EQ(white->label(), "White");
    auto* scroll = qobject_cast<QScrollArea*>(settings->tabs()->currentWidget());
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(white);
    QTest::qWait(100);
    clickCentre(white);
    EXPECT_TRUE(waitUntil([&] { return model.settings().backdrop() == StageSettings::Backdrop::white; }))
        << "the click never reached the bar";
    EXPECT_TRUE(waitUntil([&] { return model.stageView()->settings().backdrop == QColor(Qt::white); }))
        << "the stage kept its backdrop";

    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/panel");
    settings->screen()
        ->grabWindow(settings->winId())
        .save(dir.filePath("test-output/panel/look-tab-desktop.png"));
}

// The name tag's position picker, clicked with the pointer where the hit squares of the top centre
// dot and the centre dot overlap: the nearer dot wins.
TEST(LookTabOnTheDesktop, TheNameTagPickerGivesAnOverlappingPointToTheNearerDot) {
    DesktopModel rig;
    AppModel& model = rig.model;
    model.settings().setNameTagOn(true);
    model.settings().setNameTagSpot(StageSettings::NameTagSpot::bottomRight);
    auto defaults = model.platform().defaults->standard();
    defaults->set(SettingsView::kTabKey, QStringLiteral("look"));
    SettingsView view(model, defaults);
    view.open({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto* picker = view.findChild<NameTagSpotPicker*>();
    ASSERT_TRUE(picker);
    auto* scroll = qobject_cast<QScrollArea*>(view.tabs()->currentWidget());
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(picker);
    QTest::qWait(100);
    // The top centre dot sits at (42, 13), the centre one at (42, 24); both squares hold y 16 to 21.
    const struct {
        QPoint at;
        StageSettings::NameTagSpot chosen;
    } clicks[] = {{{42, 17}, StageSettings::NameTagSpot::top},
                  {{42, 20}, StageSettings::NameTagSpot::centre},
                  {{42, 16}, StageSettings::NameTagSpot::top}};
    for (const auto& c : clicks) {
        const QPoint at = picker->mapToGlobal(c.at);
        xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
        EXPECT_TRUE(waitUntil([&] { return model.settings().nameTagSpot() == c.chosen; }, 5000))
            << "clicked at " << c.at.x() << "," << c.at.y() << ", chose "
            << rawValue(model.settings().nameTagSpot()).toStdString();
    }
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/settings");
    picker->grab().save(dir.filePath("test-output/settings/nametag-picker-desktop.png"));
}
