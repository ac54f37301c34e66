#include "ui/panel/PanelRig.h"
#include "controls/CollapsibleSection.h"
#include "controls/Fold.h"
#include "ui/panel/SourcePins.h"

using namespace vx;
using namespace vx::test;

namespace {

class SourcesSectionTest : public PanelRigTest {};

TEST_F(SourcesSectionTest, RowsFollowTheModelsOrderAndTheOneOnStageSaysSo) {
    const auto mailB = rig->window(rig->mail, "Inbox");
    const auto editorDoc = rig->window(rig->editor, "Notes.txt");
    const auto mailA = rig->window(rig->mail, "Drafts");
    rig->reload();
    open();

    // Displays first, then windows by application and title, exactly as the model lists them.
    EXPECT_EQ(rowIds(), rig->sourceIds());
    EXPECT_EQ(rowIds(), (QStringList{"display-1", windowId(editorDoc), windowId(mailA), windowId(mailB)}));
    EXPECT_EQ(sources().screens()->rows().size(), 1);
    EXPECT_EQ(sources().windows()->rows().size(), 3);
    EXPECT_EQ(sources().section()->summary(), "4 to choose from");
    for (auto* r : sources().rows())
        EXPECT_TRUE(r->badge().isEmpty());

    // A screen reader hears that the row is now the one on stage.
    std::vector<QObject*> selectionTold;
    setAnnouncementListener([&](QAccessibleEvent& e) {
        if (e.type() == QAccessible::StateChanged &&
            static_cast<QAccessibleStateChangeEvent&>(e).changedStates().selected)
            selectionTold.push_back(e.object());
    });
    await(model().show(rig->source(editorDoc)));
    pump();
    setAnnouncementListener(nullptr);
    SourceRow* onStage = row(windowId(editorDoc));
    EXPECT_EQ(std::count(selectionTold.begin(), selectionTold.end(), onStage->mainButton()), 1);
    EXPECT_EQ(onStage->badge(), "ON STAGE");
    EXPECT_TRUE(onStage->isOnStage());
    EXPECT_EQ(axValue(onStage->mainButton()), "On stage");
    EXPECT_TRUE(ax(onStage->mainButton())->state().selected);
    EXPECT_EQ(axName(onStage->mainButton()), "Notes.txt, Editor");
    EXPECT_EQ(axHelp(onStage->mainButton()), "Puts it on stage");
    for (auto* r : sources().rows())
        if (r != onStage) {
            EXPECT_TRUE(r->badge().isEmpty());
            EXPECT_EQ(axValue(r->mainButton()), "");
        }

    // The row on stage is lit (hoverFill) where the others rest on cardFill.
    const QImage img = regrab(*panel);
    const QPoint probe = onStage->mapTo(panel.get(), QPoint(4, onStage->height() / 2));
    const SourceRow* other = row(windowId(mailA));
    const QPoint rest = other->mapTo(panel.get(), QPoint(4, other->height() / 2));
    EXPECT_TRUE(near(img.pixelColor(probe), over(Palette::hoverFill().resolve(Appearance::light))));
    EXPECT_TRUE(near(img.pixelColor(rest), over(Palette::cardFill().resolve(Appearance::light))));
}

TEST_F(SourcesSectionTest, WindowsSortByApplicationThenTitleByCodePoint) {
    CaptureDisplay second;
    second.displayID = 7;
    second.frame = QRectF(1920, 0, 2560, 1440);
    CaptureDisplay first;
    first.displayID = 1;
    first.frame = QRectF(0, 0, 1920, 1080);
    rig->sim.desktop->setDisplays({second, first});
    const auto lower = rig->sim.desktop->addApplication("org.lower", "app");
    const auto zoom = rig->sim.desktop->addApplication("org.zoom", "Zoom");
    const auto self =
        rig->sim.desktop->addApplication("app.velantrix.Velantrix", "Velantrix", rig->sim.desktop->ownPid());
    const auto b = rig->window(lower, "b");
    const auto a = rig->window(lower, "a");
    const auto meeting = rig->window(zoom, "Meeting");
    const auto same1 = rig->window(rig->editor, "Same");
    const auto same2 = rig->window(rig->editor, "Same");
    rig->window(rig->editor, "Too narrow", {0, 0, 200, 400});
    rig->window(rig->editor, "Too low", {0, 0, 400, 150});
    rig->window(rig->editor, "");
    rig->window(self, "Velantrix Controls");
    rig->reload();
    open();
    // Displays in the desktop's order, then windows by application and title compared by code
    // point ("Zoom" before "app"); equal ones keep the desktop's front-to-back order (the later
    // one is in front). Narrow, low, untitled and our own windows are not offered.
    EXPECT_EQ(rowIds(), (QStringList{"display-7", "display-1", windowId(same2), windowId(same1),
                                     windowId(meeting), windowId(a), windowId(b)}));
    EXPECT_EQ(sources().screens()->rows().size(), 2);
    EXPECT_EQ(sources().section()->summary(), "7 to choose from");
}

TEST_F(SourcesSectionTest, ClickingARowPutsItOnStageAndEndsFollowing) {
    const auto doc = rig->window(rig->editor, "Doc", {0, 0, 1280, 800}, Qt::red);
    rig->reload();
    model().setFollowing(true);
    open();
    EXPECT_EQ(sources().section()->summary(), "Following your focus");

    SourceRow* r = row(windowId(doc));
    ASSERT_TRUE(r);
    QTest::mouseClick(r->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(settle([&] { return model().current().has_value(); }));
    EXPECT_EQ(model().current()->id, windowId(doc));
    EXPECT_FALSE(model().following());
    pump();
    EXPECT_EQ(row(windowId(doc))->badge(), "ON STAGE");
    EXPECT_EQ(sources().section()->summary(), "2 to choose from");

    // The row on stage asks again when clicked again; keyboard use works the same way.
    r->mainButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(r->mainButton(), Qt::Key_Space);
    pump();
    EXPECT_EQ(model().current()->id, windowId(doc));
}

TEST_F(SourcesSectionTest, RowsKeepTheirIdentityAcrossReloads) {
    const auto a = rig->window(rig->editor, "A");
    const auto b = rig->window(rig->mail, "B");
    rig->reload();
    open();
    SourceRow* kept = row(windowId(a));
    rig->sim.desktop->removeWindow(b);
    const auto c = rig->window(rig->editor, "C");
    rig->reload();
    pump();
    EXPECT_EQ(row(windowId(a)), kept);
    EXPECT_FALSE(row(windowId(b)));
    EXPECT_TRUE(row(windowId(c)));
    EXPECT_EQ(rowIds(), rig->sourceIds());
}

// Each change of the model redraws only what shows it; a reload that finds the same desktop
// redraws nothing at all.
TEST_F(SourcesSectionTest, AChangeRedrawsOnlyWhatShowsIt) {
    const auto a = rig->window(rig->editor, "A");
    rig->reload();
    open();
    SourceRow* r = row(windowId(a));
    // A row names itself afresh at every redraw, which wipes this mark out.
    r->mainButton()->setAccessibleName("marked");
    auto marked = [&] { return axName(r->mainButton()) == "marked"; };

    rig->reload();
    pump();
    EXPECT_TRUE(marked()) << "the same desktop again";
    model().setErrorMessage(QString("Something else"));
    model().setHotkeysRegistered(false);
    pump();
    EXPECT_TRUE(marked()) << "the status line belongs to the footer";

    togglePin(model(), r->source());
    pump();
    EXPECT_FALSE(marked()) << "a pin shows on its row";
    EXPECT_TRUE(r->slot());
}

TEST_F(SourcesSectionTest, PresentOnlyWithSourcesAndEachSubListOnlyWithItsKind) {
    rig->sim.desktop->setDisplays({});
    rig->reload();
    open();
    EXPECT_FALSE(sources().isVisible());

    CaptureDisplay display;
    display.displayID = 7;
    display.frame = QRectF(0, 0, 2560, 1440);
    rig->sim.desktop->setDisplays({display});
    rig->reload();
    pump();
    EXPECT_TRUE(sources().isVisible());
    EXPECT_TRUE(sources().followRow()->isVisible());
    EXPECT_TRUE(sources().screens()->isVisible());
    EXPECT_FALSE(sources().windows()->isVisible());
    EXPECT_EQ(sources().section()->summary(), "1 to choose from");
}

TEST_F(SourcesSectionTest, SubListsFoldUnderTheirOwnKeys) {
    for (const char* t : {"One", "Two", "Three"})
        rig->window(rig->editor, t);
    rig->reload();
    open();
    SubSection* windows = sources().windows();
    SubSection* screens = sources().screens();
    EXPECT_EQ(axValue(windows->header()), "Expanded");
    EXPECT_EQ(axName(windows->header()), "Windows");

    reduceMotion->setOn(true);
    QTest::mouseClick(windows->header(), Qt::LeftButton);
    EXPECT_TRUE(windows->closed());
    EXPECT_FALSE(screens->closed());
    EXPECT_EQ(standard()->boolValue("sectionClosed.sources.windows"), true);
    EXPECT_FALSE(standard()->contains("sectionClosed.sources.screens"));
    EXPECT_EQ(axValue(windows->header()), "Collapsed, 3");
    // Reduce Motion: folded at once, the rows gone.
    EXPECT_FALSE(windows->rows().first()->isVisible());

    // Another panel (the controls window) reads the same flags.
    ControlPanelView second(model(), {}, true);
    second.resize(400, 700);
    second.show();
    pump();
    EXPECT_TRUE(second.content()->sources()->windows()->closed());
    EXPECT_FALSE(second.content()->sources()->screens()->closed());
}

TEST_F(SourcesSectionTest, FollowRowTellsWhatFollowingDoes) {
    const auto doc = rig->window(rig->editor, "Doc");
    rig->reload();
    int toggles = 0;
    PanelHooks hooks;
    hooks.toggleFollow = [&] { ++toggles; };
    open(false, hooks);
    FollowRow* follow = sources().followRow();
    EXPECT_EQ(follow->statusText(), "Shares the window you switch to");
    EXPECT_EQ(axValue(follow), "Off");
    EXPECT_TRUE(follow->badge().isEmpty());

    int selectionTold = 0;
    setAnnouncementListener([&](QAccessibleEvent& e) {
        if (e.object() == follow && e.type() == QAccessible::StateChanged) ++selectionTold;
    });
    model().setFollowing(true);
    setAnnouncementListener(nullptr);
    EXPECT_EQ(selectionTold, 1) << "a screen reader hears that following is on";
    EXPECT_EQ(follow->statusText(), "Waiting for a window");
    EXPECT_EQ(follow->badge(), "FOLLOWING");
    EXPECT_TRUE(ax(follow)->state().selected);
    await(model().show(rig->source(doc), std::nullopt, true));
    EXPECT_EQ(follow->statusText(), "Now: Editor");
    EXPECT_EQ(axValue(follow), "Now: Editor");

    // A window without an application name shows its title; a display on stage is no window.
    StageSource nameless = *model().current();
    nameless.detail.clear();
    model().setCurrent(nameless);
    EXPECT_EQ(follow->statusText(), "Now: Doc");
    model().setCurrent(model().displaySources().first());
    EXPECT_EQ(follow->statusText(), "Waiting for a window");

    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_EQ(toggles, 1);
}

TEST_F(SourcesSectionTest, FollowRowIsDisabledWhileFollowingIsNotAvailable) {
    rig->window(rig->editor, "Doc");
    rig->reload();
    open();
    FollowRow* follow = sources().followRow();
    EXPECT_FALSE(follow->isEnabled());
    EXPECT_EQ(axHelp(follow), "Follow focus isn't available in this version yet.");
    QTest::mouseClick(follow, Qt::LeftButton);
    EXPECT_FALSE(model().following());
}

TEST_F(SourcesSectionTest, PinButtonPinsIntoTheLowestFreeSlot) {
    const auto doc = rig->window(rig->editor, "Doc");
    rig->reload();
    PinSlots pins;
    pins[0] = PinnedSource{std::nullopt, 999, "Nobody", "Gone", ""};
    pins[1] = PinnedSource{1u, std::nullopt, "", "Display", ""};
    model().setPins(pins);
    open();
    SourceRow* r = row(windowId(doc));
    PinButton* pin = r->pinButton();
    EXPECT_FALSE(r->slot());
    EXPECT_FALSE(pin->shown());
    EXPECT_EQ(pin->toolTip(), "Pin to a number shortcut");
    EXPECT_EQ(axName(pin), "Pin Doc to a number shortcut");
    // Hovering the row or focusing its main button reveals the pin.
    r->mainButton()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(pin->shown());
    // The display resolves to its pin in slot 2.
    EXPECT_EQ(row("display-1")->slot(), 2);

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_EQ(r->slot(), 3);
    EXPECT_EQ(pin->toolTip(), "Unpin");
    EXPECT_EQ(axName(pin), "Unpin Doc from shortcut 3");
    const StoredPins stored = readPins(*standard(), "pins");
    ASSERT_TRUE(stored.unreadable.isEmpty());
    EXPECT_EQ(stored.pins[2]->title, "Doc");
    EXPECT_EQ(stored.pins[0]->title, "Gone");

    QTest::mouseClick(pin, Qt::LeftButton);
    EXPECT_FALSE(r->slot());
    EXPECT_FALSE(model().pins()[2]);
    EXPECT_TRUE(model().pins()[0]);
}

TEST_F(SourcesSectionTest, AllNineSlotsTakenSaysSoAndChangesNothing) {
    const auto doc = rig->window(rig->editor, "Doc");
    rig->reload();
    PinSlots full;
    for (int i = 0; i < 9; ++i)
        full[i] = PinnedSource{std::nullopt, 5000u + i, "Other", "T", ""};
    model().setPins(full);
    togglePin(model(), rig->source(doc));
    EXPECT_EQ(model().pins(), full);
    EXPECT_EQ(model().errorMessage(), QString("All nine numbers are taken. Unpin a source first."));
}

TEST_F(SourcesSectionTest, TitlesFromOtherProgramsStayPlainText) {
    const QString title = "<b>Budget</b> & <i>plans</i>";
    const auto doc = rig->window(rig->editor, title);
    rig->reload();
    open();
    SourceRow* r = row(windowId(doc));
    EXPECT_EQ(axName(r->mainButton()), title + ", Editor");
    EXPECT_EQ(axName(r->pinButton()), "Pin " + title + " to a number shortcut");
}

} // namespace
