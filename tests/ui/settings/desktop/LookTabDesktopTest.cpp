#include "controls/ChoiceBar.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/PanelHeader.h"
#include "ui/settings/LookTab.h"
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

namespace {
void clickAt(QWidget* w) {
    const QPoint c = w->mapToGlobal(w->rect().center());
    xdotool({"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
}
} // namespace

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
    clickAt(button);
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
    clickAt(white);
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
