#include "ui/panel/PanelRig.h"
#include "ui/panel/AccessPrompt.h"
#include "ui/panel/EffectTile.h"
#include "ui/panel/EffectTiles.h"
#include "ui/panel/EffectsSection.h"
#include "controls/CollapsibleSection.h"
#include "ui/panel/PanelFooter.h"
#include "ui/panel/PanelHeader.h"
#include "ui/panel/PreviewCard.h"
#include "ui/panel/PreviewLayerHost.h"
#include "controls/PillButton.h"
#include "controls/Typography.h"
#include "model/ShortcutStore.h"

#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QLayout>
#include <QScrollBar>

#include "MenuItems.h"

using namespace vx;
using namespace vx::test;

namespace {

class ControlPanelTest : public PanelRigTest {
protected:
    QStringList menuTitles() {
        std::unique_ptr<QMenu> menu(panel->header()->buildMoreMenu());
        QStringList titles;
        for (QAction* a : menu->actions())
            titles << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return titles;
    }
};

TEST_F(ControlPanelTest, TheTrayPanelAsAPresenterSeesIt) {
    const auto editorDoc = rig->window(rig->editor, "Quarterly review.key", {0, 0, 1440, 900}, Qt::darkCyan);
    rig->window(rig->mail, "Inbox — 3 unread");
    rig->window(rig->mail, "Drafts");
    rig->window(rig->editor, "Notes.txt");
    rig->reload();
    await(model().show(rig->source(editorDoc)));
    open();
    const QImage img = grabPanel("control-panel-tray.png");
    ASSERT_EQ(img.size(), QSize(400, 640) * panel->devicePixelRatioF());

    // Header, content in a scroll view, footer.
    PanelHeader* header = panel->header();
    EXPECT_EQ(header->geometry().top(), 0);
    // 14 above and 12 below the 30-point logo.
    EXPECT_EQ(header->height(), 14 + 30 + 12);
    EXPECT_EQ(header->stageToggle()->title(), "Show my view");
    EXPECT_EQ(axName(header->settingsButton()), "Settings");
    ASSERT_TRUE(header->moreButton());
    EXPECT_EQ(axName(header->moreButton()), "More");
    EXPECT_EQ(axName(header->quitButton()), "Quit Velantrix");
    // The logo and the pictures inside the preview card say nothing of their own.
    ASSERT_TRUE(header->findChild<LogoMark*>());
    EXPECT_TRUE(ax(header->findChild<LogoMark*>())->state().invisible);
    ASSERT_TRUE(panel->scrollArea());
    EXPECT_FALSE(panel->accessPrompt());
    EXPECT_EQ(panel->footer()->geometry().bottom(), 639);
    EXPECT_EQ(panel->scrollArea()->geometry().top(), header->geometry().bottom() + 1);

    // The preview card: 16:9, 16 points in, right under the header.
    PreviewCard* card = panel->content()->previewCard();
    const QRect cardRect(card->mapTo(panel.get(), QPoint(0, 0)), card->size());
    EXPECT_EQ(cardRect.left(), 16);
    EXPECT_EQ(cardRect.width(), 400 - 32 -
                                    (panel->scrollArea()->verticalScrollBar()->isVisible()
                                         ? panel->scrollArea()->verticalScrollBar()->width()
                                         : 0));
    EXPECT_NEAR(card->height(), card->width() * 9.0 / 16.0, 1);
    EXPECT_EQ(axValue(card), "On stage: Quarterly review.key");
    EXPECT_TRUE(ax(card->host())->state().invisible);
    EXPECT_TRUE(ax(card->overlay())->state().invisible);
    // Black behind the picture until the live preview fills it.
    EXPECT_TRUE(near(img.pixelColor(cardRect.center() + QPoint(0, -20)), Qt::black, 8));

    // The Sources section follows the card; the first window row is the one on stage.
    EXPECT_EQ(sources().section()->summary(), "5 to choose from");
    EXPECT_EQ(rowIds(), rig->sourceIds());
    EXPECT_EQ(row(windowId(editorDoc))->badge(), "ON STAGE");
    const QRect sourcesRect(sources().mapTo(panel.get(), QPoint(0, 0)), sources().size());
    EXPECT_GE(sourcesRect.top(), cardRect.bottom() + 18);

    // Hints for the two default shortcuts at the footer's two edges.
    PanelFooter* footer = panel->footer();
    EXPECT_EQ(footer->shareHint()->keyText(), "Ctrl+Alt+Tab");
    EXPECT_EQ(axName(footer->shareHint()), "Control Alt Tab: share the window you're in");
    EXPECT_TRUE(footer->stopHint()->isVisible());
    EXPECT_LT(footer->shareHint()->geometry().right(), footer->stopHint()->geometry().left());
    EXPECT_EQ(footer->stopHint()->geometry().right(), 400 - 16 - 1);

    // The dark appearance recolours the open panel.
    theme->setAppearance(Appearance::dark);
    const QImage dark = grabPanel("control-panel-tray-dark.png");
    const qreal dpr = panel->devicePixelRatioF();
    EXPECT_TRUE(
        near(dark.pixelColor(QPoint(200, 4) * dpr), Palette::windowBackground().resolve(Appearance::dark)));
    // The scrolling content lets the window's background through.
    EXPECT_TRUE(near(dark.pixelColor(QPoint(6, sourcesRect.top() + 40) * dpr),
                     Palette::windowBackground().resolve(Appearance::dark)));
    const QColor footerDark = over(Palette::wellFill().resolve(Appearance::dark),
                                   Palette::windowBackground().resolve(Appearance::dark));
    EXPECT_TRUE(near(dark.pixelColor(QPoint(200, 639) * dpr), footerDark));
}

TEST_F(ControlPanelTest, TheControlsWindowAndTheSamplePanel) {
    rig->window(rig->editor, "Doc");
    rig->reload();
    open(true);
    panel->resize(400, 700);
    const QImage window = grabPanel("control-panel-window.png");
    // The live picture is cut to the card's rounded corners; the light window shows outside them.
    const QPoint corner =
        panel->content()->previewCard()->mapTo(panel.get(), QPoint(1, 1)) * panel->devicePixelRatioF();
    EXPECT_GT(qGray(window.pixel(corner)), 150);
    EXPECT_EQ(panel->header()->layout()->contentsMargins().top(), 34);
    EXPECT_EQ(panel->header()->height(), 34 + 30 + 12);
    EXPECT_FALSE(panel->content()->previewCard()->actsAsButton());
    EXPECT_EQ(axValue(panel->content()->previewCard()), "Idle");

    // The render modes' sample model: drawn picture, no More menu, no scroll view.
    panel.reset();
    rig = std::make_unique<ModelRig>(QStringList{"velantrix"}, AppModel::Kind::sample);
    model().setSources({StageSource::sample("Built-in Display", "3024 × 1964", true),
                        StageSource::sample("Keynote — Launch", "Keynote", false),
                        StageSource::sample("Safari — Docs", "Safari", false)});
    model().setCurrent(model().sources()[1]);
    panel = std::make_unique<ControlPanelView>(model(), PanelHooks{}, false);
    panel->resize(panel->sizeHint().expandedTo(QSize(400, 0)));
    panel->show();
    pump();
    const QImage sample = grabPanel("control-panel-sample.png");
    EXPECT_FALSE(panel->scrollArea());
    EXPECT_FALSE(panel->header()->moreButton());
    EXPECT_FALSE(panel->content()->previewCard()->host());
    EXPECT_FALSE(panel->content()->previewCard()->actsAsButton());
    EXPECT_EQ(sources().rows().size(), 3);
    EXPECT_EQ(sources().rows()[1]->badge(), "ON STAGE");
    // At its natural height every row has its full height and the footer comes after the list.
    for (auto* r : sources().rows())
        EXPECT_EQ(r->height(), r->sizeHint().height());
    EXPECT_GT(panel->footer()->y(), sources().mapTo(panel.get(), QPoint(0, sources().height())).y());
    // The sample picture's presenter badge sits 12 in from the card's bottom trailing corner.
    PreviewCard* card = panel->content()->previewCard();
    const QPoint badge = card->mapTo(panel.get(), QPoint(card->width() - 12 - 29, card->height() - 12 - 8));
    EXPECT_TRUE(near(sample.pixelColor(badge * panel->devicePixelRatioF()), Palette::brandOrange(), 40));
}

TEST_F(ControlPanelTest, WithoutScreenAccessOnlyThePromptStandsBetweenHeaderAndFooter) {
    rig->sim.permissions->screenAllowed = false;
    rig->reload();
    open();
    grabPanel("control-panel-no-access.png");
    ASSERT_TRUE(panel->accessPrompt());
    EXPECT_FALSE(panel->content());
    EXPECT_FALSE(panel->scrollArea());
    EXPECT_TRUE(panel->header()->isVisible());
    EXPECT_TRUE(panel->footer()->isVisible());
    EXPECT_EQ(panel->accessPrompt()->button()->title(), "Check Again");
    ASSERT_TRUE(panel->accessPrompt()->findChild<GradientSymbol*>());
    EXPECT_TRUE(ax(panel->accessPrompt()->findChild<GradientSymbol*>())->state().invisible);

    // Access arrives: the button looks again and the content is built.
    rig->sim.permissions->screenAllowed = true;
    QTest::mouseClick(panel->accessPrompt()->button(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return panel->content() != nullptr; }));
    EXPECT_FALSE(panel->accessPrompt());
    EXPECT_TRUE(model().hasScreenAccess());
}

TEST_F(ControlPanelTest, StageToggleCoversAndUncoversTheStageWindow) {
    open();
    StageToggle* toggle = panel->header()->stageToggle();
    model().settings().setStageHidden(false);
    EXPECT_EQ(toggle->title(), "Cover my view");
    EXPECT_EQ(toggle->symbol(), "eye.slash");
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(model().settings().stageHidden());
    EXPECT_EQ(model().appDefaults()->boolValue("stageCovered"), true);
    EXPECT_EQ(toggle->title(), "Show my view");
    EXPECT_EQ(toggle->symbol(), "eye");
    EXPECT_EQ(toggle->toolTip(), "Show the picture in the stage window on your own screen.");
}

TEST_F(ControlPanelTest, MoreMenuDiffersBetweenTrayAndWindow) {
    int updates = 0;
    PanelHooks hooks;
    hooks.checkForUpdates = [&] { ++updates; };
    open(false, hooks);
    EXPECT_EQ(menuTitles(), (QStringList{"Look Again for Windows", "Profile: Default", "Open Controls as a Window",
                                         "-", "Show the Welcome Guide", "Check for Updates…",
                                         "Keep Running After Ctrl+Q"}));
    std::unique_ptr<QMenu> menu(panel->header()->buildMoreMenu());
    // Not built into this program yet: shown, but not pretending to work.
    EXPECT_FALSE(menu->actions()[2]->isEnabled());
    EXPECT_FALSE(menu->actions()[4]->isEnabled());
    menu->actions()[5]->trigger();
    EXPECT_EQ(updates, 1);
    QAction* keep = menu->actions()[6];
    EXPECT_FALSE(keep->isChecked());
    keep->trigger();
    EXPECT_EQ(standard()->boolValue("keepRunningOnQuit"), true);
    std::unique_ptr<QMenu> again(panel->header()->buildMoreMenu());
    EXPECT_TRUE(again->actions()[6]->isChecked());

    // Keeping running after Ctrl+Q does not stop the power button from quitting at once.
    int quits = 0, opened = 0, welcomed = 0;
    PanelHooks shell = hooks;
    shell.quit = [&] { ++quits; };
    shell.openControls = [&] { ++opened; };
    shell.showWelcome = [&] { ++welcomed; };
    panel.reset();
    open(false, shell);
    QTest::mouseClick(panel->header()->quitButton(), Qt::LeftButton);
    EXPECT_EQ(quits, 1);
    std::unique_ptr<QMenu> withShell(panel->header()->buildMoreMenu());
    ASSERT_TRUE(withShell->actions()[2]->isEnabled());
    withShell->actions()[2]->trigger();
    EXPECT_EQ(opened, 1);
    withShell->actions()[4]->trigger();
    EXPECT_EQ(welcomed, 1);

    // "Look Again for Windows" reloads the list.
    const auto late = rig->window(rig->mail, "Late");
    withShell->actions()[0]->trigger();
    ASSERT_TRUE(settle([&] { return rig->sourceIds().contains(windowId(late)); }));

    panel.reset();
    open(true, hooks);
    EXPECT_EQ(menuTitles(), (QStringList{"Look Again for Windows", "Profile: Default", "-", "Show the Welcome Guide",
                                         "Check for Updates…", "Keep Running After Ctrl+Q"}));
}

TEST_F(ControlPanelTest, SettingsButtonDismissesTheTrayPanelFirst) {
    QStringList calls;
    PanelHooks hooks;
    hooks.openSettings = [&] { calls << "open"; };
    hooks.dismiss = [&] { calls << "dismiss"; };
    open(false, hooks);
    // The settings window of the shell, which shows up a moment after it was asked for.
    QWidget settingsWindow;
    settingsWindow.setObjectName("VelantrixSettings");
    const auto before = rig->sim.clock->pending();
    QTest::mouseClick(panel->header()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"dismiss", "open"}));

    // The step that brings the settings window forward runs 0.15 s later.
    EXPECT_EQ(rig->sim.clock->pending(), before + 1);
    settingsWindow.show();
    panel->activateWindow();
    pump();
    rig->sim.clock->advance(0.1);
    pump();
    EXPECT_NE(QApplication::activeWindow(), &settingsWindow);
    rig->sim.clock->advance(0.1);
    pump();
    EXPECT_EQ(rig->sim.clock->pending(), before);
    EXPECT_EQ(QApplication::activeWindow(), &settingsWindow);

    calls.clear();
    panel.reset();
    open(true, hooks);
    QTest::mouseClick(panel->header()->settingsButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{"open"}));

    // Without a settings window the button is shown disabled.
    panel.reset();
    open();
    EXPECT_FALSE(panel->header()->settingsButton()->isEnabled());
}

// "Manage Profiles…" (the profile menu and bar) opens the settings on the profiles card, and
// dismisses the tray panel first as the Settings button does.
TEST_F(ControlPanelTest, ManageProfilesOpensTheProfileSettings) {
    QStringList calls;
    PanelHooks hooks;
    hooks.openSettings = [&] { calls << "open"; };
    hooks.manageProfiles = [&] { calls << "profiles"; };
    hooks.dismiss = [&] { calls << "dismiss"; };
    open(false, hooks);
    std::unique_ptr<QMenu> menu(panel->header()->buildMoreMenu());
    QAction* manage = test::menuItem(*menu, QStringLiteral("Manage Profiles…"));
    ASSERT_TRUE(manage);
    manage->trigger();
    EXPECT_EQ(calls, (QStringList{"dismiss", "profiles"}));

    // A shell without the profile settings opens the stored tab.
    calls.clear();
    panel.reset();
    hooks.manageProfiles = nullptr;
    open(true, hooks);
    std::unique_ptr<QMenu> again(panel->header()->buildMoreMenu());
    test::menuItem(*again, QStringLiteral("Manage Profiles…"))->trigger();
    EXPECT_EQ(calls, (QStringList{"open"}));
}

TEST_F(ControlPanelTest, FooterRowsAppearWithTheirConditions) {
    open();
    PanelFooter* footer = panel->footer();
    EXPECT_FALSE(footer->errorRow()->isVisible());
    EXPECT_FALSE(footer->fixButton()->isVisible());
    EXPECT_FALSE(footer->guardRow()->isVisible());
    EXPECT_FALSE(footer->hotkeyRow()->isVisible());

    // A fix with no message shows nothing.
    model().setErrorFix(AppModel::ErrorFix{"Open Settings", "screen-recording"});
    EXPECT_FALSE(footer->fixButton()->isVisible());

    const QString message = "Couldn't show <b>Doc</b> & more: the window closed while it was being shown, "
                            "so there's nothing to put on stage.";
    model().setErrorMessage(message);
    model().setErrorFix(AppModel::ErrorFix{"Fix & retry", "screen-recording"});
    model().setGuardPaused(true);
    model().setHotkeysRegistered(false);
    pump();
    grabPanel("control-panel-footer.png");
    EXPECT_TRUE(footer->errorRow()->isVisible());
    EXPECT_EQ(footer->errorRow()->text(), message);
    // Wrapped, never cut: taller than one line, with room for every line the message needs.
    const QFontMetrics fm(uiFont(11.5));
    EXPECT_GT(footer->errorRow()->height(), fm.height());
    const int textWidth = footer->errorRow()->layout()->itemAt(1)->geometry().width();
    EXPECT_GE(footer->errorRow()->height(),
              fm.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, message).height());
    EXPECT_TRUE(footer->fixButton()->isVisible());
    EXPECT_EQ(footer->fixButton()->text(), "Fix && retry");
    EXPECT_TRUE(footer->guardRow()->isVisible());
    EXPECT_TRUE(footer->hotkeyRow()->isVisible());
    // Error first, then the paused guard, then the shortcut warning.
    EXPECT_LT(footer->errorRow()->y(), footer->guardRow()->y());
    EXPECT_LT(footer->guardRow()->y(), footer->hotkeyRow()->y());

    QTest::mouseClick(footer->resumeButton(), Qt::LeftButton);
    EXPECT_FALSE(model().guardPaused());
    pump();
    EXPECT_FALSE(footer->guardRow()->isVisible());
}

// Switching captions on from the panel: the footer says why they stopped, and offers the speech
// models folder only when a model is what is missing.
TEST_F(ControlPanelTest, ACaptionFailureOffersTheModelsFolderOnlyForAMissingModel) {
    QStringList opened;
    PanelHooks hooks;
    hooks.openFix = [&](const QString& target) { opened << target; };
    open(true, hooks);
    PanelFooter* footer = panel->footer();
    auto* captions = panel->findChild<EffectsSection*>()->tiles()->tile("Live captions");
    ASSERT_TRUE(captions);
    const auto switchOn = [&] {
        QTest::mouseClick(captions, Qt::LeftButton);
        model().captionControl().update(); // as the started model does once the settings change
        settle([&] {
            rig->queues.at("velantrix.captions")->drain(); // where the microphone is opened
            return !model().settings().liveCaptionsOn();
        });
        pump();
    };

    model().settings().setCaptionLanguage("xx-YY");
    switchOn();
    EXPECT_TRUE(footer->errorRow()->text().startsWith("Live captions stopped: This computer can't recognise"))
        << footer->errorRow()->text().toStdString();
    ASSERT_TRUE(footer->fixButton()->isVisible());
    EXPECT_EQ(footer->fixButton()->text(), "Open Speech Models Folder");
    grabPanel("control-panel-caption-model-missing.png");
    QTest::mouseClick(footer->fixButton(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QUrl::fromLocalFile("/sim/speech-models").toString()});

    // No microphone: the reason alone, with no fix that would not mend it.
    model().settings().setCaptionLanguage({});
    rig->sim.audioInput->setMicrophones({}, {});
    switchOn();
    EXPECT_EQ(footer->errorRow()->text(), "Live captions stopped: There's no microphone to listen to.");
    EXPECT_FALSE(footer->fixButton()->isVisible());
    grabPanel("control-panel-caption-no-microphone.png");
}

TEST_F(ControlPanelTest, HintsFollowTheShortcutStore) {
    open();
    PanelFooter* footer = panel->footer();
    model().shortcuts().setCombo(std::nullopt, StageAction::shareWindow);
    pump();
    EXPECT_FALSE(footer->shareHint()->isVisible());
    EXPECT_TRUE(footer->stopHint()->isVisible());
    EXPECT_EQ(footer->stopHint()->geometry().right(), 400 - 16 - 1);

    // A new binding shows and is read out by the keys' names.
    model().shortcuts().setCombo(KeyCombo{123, KeyCombo::shift | KeyCombo::command}, StageAction::stop);
    pump();
    EXPECT_EQ(footer->stopHint()->keyText(), "Shift+Super+←");
    EXPECT_EQ(axName(footer->stopHint()), "Shift Super Left arrow: off stage");
}

TEST_F(ControlPanelTest, MenuTextsShowAmpersandsAsWritten) {
    EXPECT_EQ(menuText("Slides & Notes"), "Slides && Notes");
    EXPECT_EQ(menuText("Plain"), "Plain");
}

} // namespace
