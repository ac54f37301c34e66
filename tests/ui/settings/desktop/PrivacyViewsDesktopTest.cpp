#include "controls/PillButton.h"
#include "controls/SwitchRow.h"
#include "core/AppModel.h"
#include "privacy/PrivacyList.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/PrivacySection.h"
#include "ui/settings/PrivacyTab.h"
#include "ui/settings/PrivateTabsCard.h"
#include "ui/settings/SettingsView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// A share of the stage above this means the colour shows there.
constexpr double kShows = 0.005;

PrivacyChip* chipFor(PrivacySection* section, const QString& key) {
    for (PrivacyChip* c : section->chips())
        if (c->key() == key) return c;
    return nullptr;
}

} // namespace

TEST(PrivacyViewsOnTheDesktop, TheSectionLetsAnAppOnStageAndTheTabAddsASiteAndPausesTheGuard) {
    Xterm plain("Plain Term", {.geometry = "30x10+1560+60", .colour = "blue"});
    Xterm guarded("Guarded Term",
                  {.geometry = "30x10+1560+330", .colour = "red", .windowClass = "GuardedTerm"});
    ASSERT_TRUE(plain.ok() && guarded.ok());

    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    model.stage()->window->setGeometry(0, 0, 640, 360);
    model.guarded().addApp("GuardedTerm", "Guarded Term");
    auto stagePicture = [&] {
        return model.stage()->window->screen()->grabWindow(model.stage()->window->winId()).toImage();
    };
    await(model.reloadSources());
    ASSERT_FALSE(model.displaySources().isEmpty());
    await(model.show(model.displaySources().front()));
    ASSERT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::blue, Area::whole) > kShows; }))
        << "the display never reached the stage window";
    EXPECT_LT(colourShare(stagePicture(), Qt::red, Area::whole), kShows) << "the guarded app shows";

    auto standard = model.platform().defaults->standard();
    standard->set(SettingsView::kTabKey, QStringLiteral("look"));
    SettingsView settings(model, standard);
    settings.move(1090, 20);
    PanelHooks hooks;
    hooks.openSettings = [&] { settings.open({}); };
    ControlPanelView panel(model, hooks, /*inWindow=*/true);
    panel.resize(ControlPanelView::kWidth, 900);
    panel.move(660, 20);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    ASSERT_TRUE(panel.content());

    // The panel's chip lets the guarded app on stage for now, and keeps it off again.
    auto* section = panel.content()->findChild<PrivacySection*>();
    ASSERT_TRUE(section && section->isVisible());
    panel.scrollArea()->ensureWidgetVisible(section);
    PrivacyChip* chip = chipFor(section, "app:GuardedTerm");
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.isMuted("app:GuardedTerm"); }));
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red, Area::whole) > kShows; }))
        << "the app let on stage never showed";
    chip = chipFor(section, "app:GuardedTerm");
    ASSERT_TRUE(chip && chip->shown());
    QTest::mouseClick(chip, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !model.isMuted("app:GuardedTerm"); }));
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red, Area::whole) < kShows; }))
        << "the app kept off stage still shows";

    // The edit link opens the settings window on the privacy tab.
    QTest::mouseClick(static_cast<QAbstractButton*>(section->editLink()), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    EXPECT_EQ(settings.currentTag(), "privacy");
    auto* tab = settings.findChild<PrivacyTab*>();
    ASSERT_TRUE(tab);

    // A custom site typed on the keyboard into the popover.
    PrivateTabsCard* card = tab->tabsCard();
    QTest::mouseClick(card->customButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return card->customField() && card->customField()->hasFocus(); }))
        << "the popover's field never took the keyboard";
    xdotool({"type", "--delay", "30", "Standup"});
    ASSERT_TRUE(waitUntil([&] { return card->customField() && card->customField()->text() == "Standup"; }));
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return model.guarded().hasSite("Standup"); })) << "the site was never added";
    EXPECT_FALSE(card->showCustom());
    EXPECT_TRUE(waitUntil([&] { return chipFor(section, "site:Standup") != nullptr; }))
        << "the panel never showed the new site";

    // A browser tab of that site veils the stage.
    Xterm browser("Standup notes - Acme",
                  {.geometry = "30x10+1560+600", .colour = "green", .windowClass = "firefox"});
    ASSERT_TRUE(browser.ok());
    ASSERT_TRUE(waitUntil([&] { return model.privacyGuard().siteHidden(); })) << "never veiled";
    ASSERT_TRUE(model.stageView()->veil().text());

    // Pausing the guard on the tab lifts the veil and hides the panel's card.
    settings.raise();
    QTest::mouseClick(tab->pauseSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return model.guardPaused(); }));
    EXPECT_TRUE(waitUntil([&] { return !model.privacyGuard().siteHidden(); })) << "the veil stayed";
    EXPECT_TRUE(waitUntil([&] { return colourShare(stagePicture(), Qt::red, Area::whole) > kShows; }))
        << "a paused guard still leaves the app out";
    EXPECT_FALSE(section->isVisible());
}
