#include "WelcomeRig.h"

#include "controls/InkText.h"
#include "controls/PillButton.h"
#include "model/ShortcutStore.h"
#include "telemetry/Telemetry.h"
#include "ui/welcome/CapsuleButton.h"
#include "ui/welcome/HeroParts.h"
#include "ui/welcome/MenuBarHero.h"
#include "ui/welcome/PermissionHero.h"

#include <QPointer>
#include <QTest>

using namespace vx;
using namespace vx::test;

TEST_F(WelcomeTest, APageIsClampedWhenTheGuideIsBuilt) {
    for (auto [stored, page] : {std::pair<qint64, int>{7, 3}, {-2, 0}, {2, 2}}) {
        open(stored);
        EXPECT_EQ(view->page(), page) << stored;
        EXPECT_EQ(view->stepIndicator()->page(), page);
    }
}

// A double click turns one page; the first turn after opening is never held back.
TEST_F(WelcomeTest, TurnsWithinHalfASecondOfTheLastChangeAreIgnored) {
    open(0);
    view->advanceOrFinish();
    EXPECT_EQ(view->page(), 1);
    step(0.3);
    view->turnPage(+1);
    EXPECT_EQ(view->page(), 1);
    step(0.3);
    view->turnPage(+1);
    EXPECT_EQ(view->page(), 2);
    EXPECT_EQ(standard()->intValue("welcomePage").value_or(-1), 2);
    // A turn past either end changes nothing and does not restart the hold.
    step(0.6);
    view->turnPage(+1);
    view->turnPage(+1);
    EXPECT_EQ(view->page(), 3);
    step(0.6);
    view->turnPage(+1);
    EXPECT_EQ(view->page(), 3);
    QTest::mouseClick(view->backButton(), Qt::LeftButton);
    EXPECT_EQ(view->page(), 2);
    step(0.6);
    QTest::mouseClick(view->continueButton(), Qt::LeftButton);
    EXPECT_EQ(view->page(), 3);
}

TEST_F(WelcomeTest, FooterButtonsFollowThePage) {
    open(0);
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_EQ(view->continueButton()->text(), "Continue");
    EXPECT_FALSE(view->settingsButton()->isVisible());
    open(3);
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_EQ(view->continueButton()->text(), "Start");
    EXPECT_TRUE(view->settingsButton()->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(finished, 1);
    QTest::mouseClick(view->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(settingsOpened, 1);
}

TEST_F(WelcomeTest, WithoutAccessThePermissionPageWaitsAndThenTurnsToItsAllowedState) {
    setAccess(false);
    open(1);
    auto* hero = qobject_cast<PermissionHero*>(view->pageView()->hero());
    ASSERT_TRUE(hero);
    EXPECT_FALSE(hero->allowed());
    EXPECT_FALSE(view->continueButton()->isEnabled());
    EXPECT_EQ(view->continueButton()->toolTip(), "Allow screen recording first");
    EXPECT_TRUE(view->skipButton()->isVisible());
    EXPECT_TRUE(view->pageView()->requestAccessButton()->isVisible());
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(view->page(), 1);

    view->pageView()->requestAccessButton()->click();
    EXPECT_EQ(rig->sim.permissions->screenPrompts, 1);
    // Granted elsewhere: seen within a second, and the guide stays on its page.
    rig->sim.permissions->screenAllowed = true;
    step(1.0);
    EXPECT_TRUE(model().hasScreenAccess());
    EXPECT_EQ(view->page(), 1);
    EXPECT_TRUE(hero->allowed());
    EXPECT_EQ(view->pageView()->hero(), hero); // the same picture, animating to its new state
    EXPECT_EQ(view->pageView()->title()->text(), "Screen recording is allowed");
    EXPECT_FALSE(view->pageView()->requestAccessButton()->isVisible());
    EXPECT_FALSE(view->skipButton()->isVisible());
    EXPECT_TRUE(view->continueButton()->isEnabled());
    EXPECT_EQ(view->pageAccentColor(), Palette::successGreen());
}

TEST_F(WelcomeTest, SkipTurnsPastThePermissionPageAndTheCheckRunsOnlyThere) {
    setAccess(false);
    open(1);
    QTest::mouseClick(view->skipButton(), Qt::LeftButton);
    EXPECT_EQ(view->page(), 2);
    // Away from the permission page the tick leaves access alone.
    rig->sim.permissions->screenAllowed = true;
    step(3.0);
    EXPECT_FALSE(model().hasScreenAccess());
}

// The render modes decide access for the guide.
TEST_F(WelcomeTest, AnAccessOverrideDecidesForTheWholeGuide) {
    open(1, false);
    EXPECT_FALSE(view->continueButton()->isEnabled());
    EXPECT_FALSE(view->screenAccessAllowed());
    open(1, true);
    setAccess(false);
    EXPECT_TRUE(view->continueButton()->isEnabled());
    EXPECT_EQ(view->pageView()->title()->text(), "Screen recording is allowed");
}

TEST_F(WelcomeTest, ATurnIsAnnouncedButTheOpeningPageIsNot) {
    QStringList said;
    setAnnouncementListener([&](QAccessibleEvent& e) {
        if (e.type() == QAccessible::Alert) said << qobject_cast<QWidget*>(e.object())->accessibleName();
    });
    open(0);
    EXPECT_TRUE(said.isEmpty());
    view->turnPage(+1);
    EXPECT_EQ(said, QStringList{"Step 2 of 4: Permission"});
    EXPECT_EQ(view->stepIndicator()->accessibleName(), "Step 2 of 4: Permission");
    setAnnouncementListener(nullptr);
}

TEST_F(WelcomeTest, TheStepIndicatorGrowsTheCurrentCapsule) {
    open(0);
    EXPECT_EQ(view->stepIndicator()->capsuleWidth(0), 18);
    view->turnPage(+1);
    step(0.125);
    const double halfway = view->stepIndicator()->capsuleWidth(1);
    EXPECT_GT(halfway, 6);
    EXPECT_LT(halfway, 18);
    // The step indicator and the tint move whatever Reduce Motion says.
    rig->sim.reduceMotion->setOn(true);
    step(0.2);
    EXPECT_EQ(view->stepIndicator()->capsuleWidth(1), 18);
    EXPECT_EQ(view->stepIndicator()->capsuleWidth(0), 6);
}

// The page's picture moves only while a presenter can see it: not while the guide is minimised
// or closed, and not once its page is left.
TEST_F(WelcomeTest, ThePictureStopsWhenTheGuideIsMinimisedClosedOrThePageLeft) {
    open(0);
    QPointer<Hero> hero = view->pageView()->hero();
    ASSERT_TRUE(hero);
    step(0.1);
    EXPECT_TRUE(hero->animationRunning());
    view->showMinimized();
    pump();
    EXPECT_FALSE(hero->animationRunning());
    step(MenuBarHero::kTick);
    EXPECT_EQ(qobject_cast<MenuBarHero*>(hero)->picked(), 0);
    view->showNormal();
    pump();
    step(0.1);
    EXPECT_TRUE(hero->animationRunning());
    view->hide();
    EXPECT_FALSE(hero->animationRunning());
    view->show();
    pump();
    view->turnPage(+1);
    EXPECT_FALSE(hero); // the menu picture went with its page
}

class WelcomeTryTest : public WelcomeTest {
protected:
    void SetUp() override {
        WelcomeTest::SetUp();
        a = rig->window(rig->editor, "Notes");
        b = rig->window(rig->mail, "Inbox");
        rig->reload();
    }
    QString title() { return view->pageView()->title()->text(); }
    void putOnStage(std::optional<std::uint32_t> window) {
        model().setCurrent(window ? std::optional(rig->source(*window)) : std::nullopt);
        pump();
    }
    std::uint32_t a = 0, b = 0;
};

TEST_F(WelcomeTryTest, TheTryPageFollowsWhatGoesOnStage) {
    open(3);
    ASSERT_EQ(view->pageView()->sourceButtons().size(), 2);
    EXPECT_EQ(title(), "Try it once");
    putOnStage(a);
    EXPECT_EQ(title(), "Now pick a different one below");
    putOnStage(std::nullopt);
    putOnStage(a);
    EXPECT_EQ(title(), "Now pick a different one below");
    EXPECT_EQ(view->pageView()->sourceButtons().at(0)->accessibleName(), "On stage: Notes");
    EXPECT_TRUE(view->pageView()->sourceButtons().at(0)->prominent());
    putOnStage(b);
    EXPECT_EQ(title(), "That's all there is to it");
    EXPECT_EQ(view->pageAccentColor(), Palette::successGreen());
}

TEST_F(WelcomeTryTest, WhatWentOnStageBeforeThePageCountsAsTheFirstTry) {
    putOnStage(a);
    open(2);
    putOnStage(b); // not on the try page: not counted
    view->turnPage(+1);
    EXPECT_EQ(title(), "Now pick a different one below");
    EXPECT_EQ(view->tryProgress().firstSourceID, rig->source(b).id);
}

TEST_F(WelcomeTryTest, APickFromTheListPutsTheSourceOnStage) {
    open(3);
    QTest::mouseClick(view->pageView()->sourceButtons().at(1), Qt::LeftButton);
    for (int i = 0; i < 50 && !model().current(); ++i)
        pump(1);
    ASSERT_TRUE(model().current());
    EXPECT_EQ(model().current()->id, rig->source(b).id);
    EXPECT_FALSE(model().following());
}

TEST_F(WelcomeTryTest, TheTryPageShowsTheShortcutWithThisKeyboardsKeys) {
    setAccess(false);
    open(3);
    auto* keys = qobject_cast<KeycapsHero*>(view->pageView()->hero());
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->keys(), (QStringList{"Ctrl", "Alt", "Tab"}));
    EXPECT_EQ(view->pageView()->hint()->text(),
              "Anywhere on your desktop, press Ctrl+Alt+Tab to put the window you're in on stage.");
}

TEST_F(WelcomeTryTest, WithoutAShortcutTheTryPageShowsTheTrayPicture) {
    model().shortcuts().setCombo(std::nullopt, StageAction::shareWindow);
    setAccess(false);
    open(3);
    EXPECT_TRUE(qobject_cast<MenuBarHero*>(view->pageView()->hero()));
    EXPECT_FALSE(view->pageView()->hint()->parentWidget()->isVisible());
    EXPECT_TRUE(view->pageView()->sourceButtons().isEmpty());
}

TEST_F(WelcomeTest, TheConsentCardShowsOnlyForAReporterWithAnAddress) {
    Telemetry inert(rig->sim.platform(), Telemetry::Config{});
    open(2, std::nullopt, &inert);
    EXPECT_EQ(view->pageView()->usageCard(), nullptr);
    Telemetry live(rig->sim.platform(), Telemetry::Config{.endpoint = "https://checkin.velantrix.test/v1"});
    open(2, std::nullopt, &live);
    ASSERT_NE(view->pageView()->usageCard(), nullptr);
    EXPECT_TRUE(view->pageView()->usageCard()->isVisible());
    view->turnPage(+1);
    EXPECT_FALSE(view->pageView()->usageCard()->isVisible());
}
