#include "core/StagedRig.h"

#include "stage/overlays/PresenterOverlays.h"
#include "platform/KeyPositions.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

#include <QMouseEvent>
#include <QWindow>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kControl = ModifierBit::control;

struct PointerRig : StagedRig {
    SimPointerMonitor& pointer() { return *sim.pointer; }
    AppModel& m() { return *model; }
    // The pointer at a screen point (window-list coordinates), then one tracking.
    void trackAt(QPointF at, int modifiers = 0, bool overOwnWindow = false) {
        sim.pointer->moveTo(at, modifiers, overOwnWindow);
        model->trackPointer();
    }
    // A window at (100, 100) 640 x 480 on stage, in front, its frame known.
    std::uint32_t showFocusedWindow() {
        const auto w = showWindow();
        sim.desktop->activate(w);
        tick();
        return w;
    }
    void showKnownDisplay() {
        showDisplay();
        tick();
    }
};

} // namespace

// --- the captured cursor and the on-screen spotlight ---------------------------------------------------

TEST(PointerTracking, WindowShowsTheCursorOnlyOverItselfWhileFocusedAndNothingIsHidden) {
    struct Case {
        const char* name;
        QPointF at;
        bool overOwnWindow = false;
        bool veiled = false;
        bool siteHidden = false;
        bool otherAppInFront = false;
        bool shown = false;
    };
    const Case cases[] = {
        {"over the window", {300, 300}, false, false, false, false, true},
        {"top-left corner belongs to it", {100, 100}, false, false, false, false, true},
        {"beside it", {50, 300}},
        {"right edge belongs to the neighbour", {740, 300}},
        {"one of our windows covers it", {300, 300}, true},
        {"veiled", {300, 300}, false, true},
        {"private tab showing", {300, 300}, false, false, true},
        {"another application in front", {300, 300}, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerRig rig;
        rig.m().settings().setSpotlightOn(true);
        rig.m().settings().setSpotlightOnScreen(true);
        rig.showFocusedWindow();
        ASSERT_TRUE(rig.m().mainTimer().sourceRect());
        if (c.otherAppInFront) rig.sim.desktop->activate(rig.window(rig.mail, "Inbox", {900, 100, 640, 480}));
        rig.sim.clock->advance(0.1); // the front window is looked at again
        if (c.veiled) rig.m().reportPrivateApp("Mail");
        rig.m().privateTabShown(c.siteHidden);
        rig.m().engine().showCursor(!c.shown);
        rig.trackAt(c.at, 0, c.overOwnWindow);
        EXPECT_EQ(rig.m().engine().cursorShown(), c.shown);
        // The on-screen spotlight follows the same answer.
        EXPECT_EQ(rig.m().spotlightOverlay().window.visible, c.shown);
        EXPECT_EQ(rig.view.pointer().has_value(), c.shown);
    }
}

TEST(PointerTracking, DisplayShowsTheCursorWheneverThePointerIsFree) {
    struct Case {
        const char* name;
        QPointF at;
        bool overOwnWindow;
        bool shown;
        bool spotlight; // the on-screen spotlight needs the pointer on the display
    };
    const Case cases[] = {
        {"on the display", {960, 540}, false, true, true},
        {"on another display", {2500, 540}, false, true, false},
        {"over one of our windows", {960, 540}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerRig rig;
        rig.m().settings().setSpotlightOn(true);
        rig.m().settings().setSpotlightOnScreen(true);
        rig.showKnownDisplay();
        rig.m().engine().showCursor(!c.shown);
        rig.trackAt(c.at, 0, c.overOwnWindow);
        EXPECT_EQ(rig.m().engine().cursorShown(), c.shown);
        EXPECT_EQ(rig.m().spotlightOverlay().window.visible, c.spotlight);
    }
}

TEST(PointerTracking, NothingOnStageReadsNothingAndChangesNothing) {
    PointerRig rig;
    rig.m().settings().setHaloOn(true);
    rig.view.setPointer(PicturePoint(0.3, 0.3));
    rig.m().engine().showCursor(false);
    const int before = rig.pointer().queries();
    rig.trackAt({300, 300}, kControl);
    rig.tick();
    EXPECT_EQ(rig.pointer().queries(), before);
    EXPECT_FALSE(rig.m().engine().cursorShown());
    EXPECT_EQ(rig.view.pointer(), PicturePoint(0.3, 0.3));
}

TEST(PointerTracking, EachFiringReadsThePointerOnce) {
    PointerRig rig;
    rig.m().settings().setHaloOn(true);
    rig.showFocusedWindow();
    const int before = rig.pointer().queries();
    rig.tick();
    EXPECT_EQ(rig.pointer().queries(), before + 1);
}

// --- the stage view's pointer ----------------------------------------------------------------------------

TEST(PointerTracking, StagePointerIsAFractionOfThePictureAndRedrawnOnlyWhenItMoves) {
    PointerRig rig;
    rig.m().settings().setSpotlightOn(true);
    rig.m().applySettings();
    rig.showKnownDisplay();
    rig.trackAt({480, 810});
    ASSERT_TRUE(rig.view.pointer());
    EXPECT_DOUBLE_EQ(rig.view.pointer()->x, 0.25);
    EXPECT_DOUBLE_EQ(rig.view.pointer()->y, 0.75); // y from the top
    const QRectF beam = rig.view.spotlight().beamLayer()->frame();
    EXPECT_FALSE(beam.isEmpty());

    // The same spot again: the spotlight is not redrawn (a stale frame stays stale).
    withoutActions([&] { rig.view.spotlight().beamLayer()->setFrame(QRectF()); });
    rig.trackAt({480, 810});
    EXPECT_TRUE(rig.view.spotlight().beamLayer()->frame().isEmpty());

    rig.trackAt({960, 540});
    EXPECT_EQ(rig.view.pointer(), PicturePoint(0.5, 0.5));
    EXPECT_FALSE(rig.view.spotlight().beamLayer()->frame().isEmpty());

    // Over one of our own windows the stage loses the pointer.
    rig.trackAt({960, 540}, 0, true);
    EXPECT_FALSE(rig.view.pointer());
}

TEST(PointerTracking, WithoutPointerEffectsTheStagePointerIsLeftAlone) {
    PointerRig rig;
    rig.showKnownDisplay();
    rig.view.setPointer(PicturePoint(0.1, 0.1));
    rig.trackAt({960, 540});
    EXPECT_EQ(rig.view.pointer(), PicturePoint(0.1, 0.1));
    EXPECT_TRUE(rig.m().engine().cursorShown()); // the cursor still follows
}

// --- drawing
// -------------------------------------------------------------------------------------------------

TEST(PointerTracking, DrawsOnlyWhileControlAloneIsHeld) {
    struct Case {
        const char* name;
        int modifiers;
        QPointF second; // where the pointer moves after a first Control-held point
        bool drawing;
    };
    const Case cases[] = {
        {"Control alone", kControl, {900, 600}, true},
        {"Control and Shift", kControl | ModifierBit::shift, {900, 600}, false},
        {"Control and Alt", kControl | ModifierBit::option, {900, 600}, false},
        {"Control and Super", kControl | ModifierBit::command, {900, 600}, false},
        {"no modifier", 0, {900, 600}, false},
        {"Control off the display", kControl, {2500, 600}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PointerRig rig;
        rig.m().settings().setDrawOn(true);
        rig.m().applySettings();
        rig.showKnownDisplay();
        ASSERT_TRUE(rig.view.hasPicture());
        rig.trackAt({500, 500}, kControl);
        ASSERT_TRUE(rig.m().stageInk().active());
        rig.trackAt(c.second, c.modifiers);
        const auto& ink = rig.m().stageInk();
        EXPECT_EQ(ink.active() != nullptr, c.drawing);
        if (c.drawing) EXPECT_GE(ink.active()->points.size(), 2);
    }
}

TEST(PointerTracking, NoDrawingWithoutDrawOnOrWithoutAPicture) {
    {
        PointerRig rig;
        rig.m().settings().setHaloOn(true);
        rig.m().applySettings();
        rig.showKnownDisplay();
        rig.trackAt({500, 500}, kControl);
        EXPECT_FALSE(rig.m().stageInk().active());
    }
    {
        PointerRig rig;
        rig.m().settings().setDrawOn(true);
        rig.m().applySettings();
        rig.showKnownDisplay();
        rig.view.setHasPicture(false);
        rig.trackAt({500, 500}, kControl);
        EXPECT_FALSE(rig.m().stageInk().active());
    }
}

// --- the monitors
// ---------------------------------------------------------------------------------------------

namespace {

void clickIn(QWindow& window) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
}

std::size_t rings(const StageView& view) {
    return view.clickRings().rippleHost()->sublayers().size();
}

} // namespace

TEST(PointerMonitors, ClicksAnywherePlayOneSetOfRings) {
    PointerRig rig;
    rig.m().settings().setHaloOn(true);
    rig.m().applySettings();
    rig.showKnownDisplay();
    rig.trackAt({960, 540});
    rig.m().installEventMonitors();
    rig.m().installEventMonitors(); // once only
    ASSERT_TRUE(rig.pointer().isRunning());

    EXPECT_TRUE(rig.pointer().click()); // another application's window
    pump();
    EXPECT_EQ(rings(rig.view), 3u);

    // A click in one of our windows reaches both monitors; the global one alone answers.
    QWindow ours;
    clickIn(ours);
    pump();
    EXPECT_EQ(rings(rig.view), 3u);
}

TEST(PointerMonitors, WithoutTheGlobalMonitorOurOwnClicksStillRing) {
    PointerRig rig;
    rig.pointer().setAccess(false);
    rig.m().settings().setHaloOn(true);
    rig.m().applySettings();
    rig.showKnownDisplay();
    rig.trackAt({960, 540});
    rig.m().installEventMonitors();
    EXPECT_FALSE(rig.pointer().isRunning());
    QWindow ours;
    clickIn(ours);
    pump();
    EXPECT_EQ(rings(rig.view), 3u);
}

TEST(PointerMonitors, ClicksOutsideWhatIsOnStageOrWithoutTheStageRingNothing) {
    PointerRig rig;
    rig.m().settings().setHaloOn(true);
    rig.m().applySettings();
    rig.showKnownDisplay();
    rig.trackAt({2500, 540}); // another display
    rig.m().installEventMonitors();
    rig.pointer().click();
    pump();
    EXPECT_EQ(rings(rig.view), 0u);

    rig.trackAt({960, 540});
    rig.m().attachStageView(nullptr);
    rig.pointer().click();
    pump();
    rig.m().attachStageView(&rig.view);
    EXPECT_EQ(rings(rig.view), 0u);
}

TEST(PointerMonitors, MovesTrackThePointerOnlyWhileDrawing) {
    PointerRig rig;
    rig.m().settings().setHaloOn(true);
    rig.m().applySettings();
    rig.showKnownDisplay();
    rig.m().installEventMonitors();
    rig.trackAt({2500, 540}); // off the display: the stage has no pointer
    rig.sim.pointer->moveTo({960, 540});
    int before = rig.pointer().queries();
    rig.pointer().move();
    pump();
    EXPECT_EQ(rig.pointer().queries(), before);
    EXPECT_FALSE(rig.view.pointer()) << "the main timer alone tracks it";

    rig.m().settings().setDrawOn(true);
    before = rig.pointer().queries();
    rig.pointer().move();
    pump();
    EXPECT_EQ(rig.pointer().queries(), before + 1);
    EXPECT_EQ(rig.view.pointer(), PicturePoint(0.5, 0.5));
}
