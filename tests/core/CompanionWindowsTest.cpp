#include "core/CompanionWindows.h"
#include "core/StagedRig.h"

#include "base/TraceLog.h"

using namespace vx;
using namespace vx::test;

namespace {

// A shared window of the editor on stage; dialogs come and go over it.
struct CompanionRig : StagedRig {
    std::uint32_t shared = showWindow({100, 100, 640, 480});
    AppModel& m = *model;
    const MainTimer& timer = model->mainTimer();

    std::uint32_t dialog(const RunningApplication& app, QRectF frame = {300, 250, 240, 160}) {
        return window(app, "Save", frame, Qt::blue);
    }
    // A firing that notices the change, and the capture switch it starts, to the released hold.
    void settle() {
        sim.clock->advance(0.1); // companions are looked for at most ten times a second
        tick();
        pump(20);
        frames(2);
    }
};

} // namespace

TEST(CompanionWindows, OnlyDialogsOfTheSameProcessMostlyOverAndSmallerThanTheWindowCount) {
    struct Case {
        const char* what;
        bool sameApp;
        QRectF frame;
        double alpha;
        bool counts;
    };
    // The shared window lies at (100, 100), 640 x 480.
    const Case cases[] = {
        {"a dialog over the window", true, {300, 250, 240, 160}, 1, true},
        {"another application", false, {300, 250, 240, 160}, 1, false},
        {"fully transparent", true, {300, 250, 240, 160}, 0, false},
        {"under 8 points high", true, {300, 250, 240, 7}, 1, false},
        {"overlap of 0.6 of its area", true, {20, 250, 200, 100}, 1, false},
        {"overlap just above 0.6", true, {21, 250, 200, 100}, 1, true},
        {"0.9 of the window's area", true, {100, 100, 640, 432}, 1, false},
        {"just under 0.9", true, {100, 100, 640, 431}, 1, true},
        {"a corner widget", true, {104, 102, 120, 32}, 1, false},
        {"wider than a corner widget", true, {104, 102, 121, 32}, 1, true},
        {"further from the corner", true, {117, 102, 120, 32}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CompanionRig rig;
        const auto w = rig.dialog(c.sameApp ? rig.editor : rig.mail, c.frame);
        rig.sim.desktop->find(w)->alpha = c.alpha;
        rig.settle();
        EXPECT_EQ(rig.timer.companions(),
                  c.counts ? std::vector<std::uint32_t>{w} : std::vector<std::uint32_t>{});
    }
    // Entries the window list could not read in full never count.
    WindowInfo entry;
    entry.number = 7;
    entry.ownerPid = 42;
    entry.bounds = QRectF(300, 250, 240, 160);
    const QRectF shared(100, 100, 640, 480);
    EXPECT_TRUE(companionOf(entry, shared, 42));
    EXPECT_FALSE(companionOf(entry, shared, 0)) << "an unknown process";
    entry.bounds.reset();
    EXPECT_FALSE(companionOf(entry, shared, 42)) << "no bounds";
    entry.bounds = QRectF(300, 250, 240, 160);
    entry.number = 0;
    EXPECT_FALSE(companionOf(entry, shared, 42)) << "no number";
}

TEST(CompanionWindows, ADialogJoinsTheStageCroppedToTheWindowAndLeavesWithIt) {
    CompanionRig rig;
    rig.tick();
    EXPECT_FALSE(rig.timer.companionScreen());
    const auto save = rig.dialog(rig.editor);
    const int holds = int(rig.view.transitions().holdNumber());
    rig.settle();
    EXPECT_EQ(rig.timer.companions(), std::vector<std::uint32_t>{save});
    EXPECT_EQ(rig.timer.companionScreen(), ScreenRect(0, 0, 1920, 1080));
    EXPECT_EQ(rig.m.engine().crop(), QRectF(100, 100, 640, 480));
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").last(), "filter display 1 with 2 windows");
    EXPECT_EQ(rig.view.transitions().holdNumber(), holds + 1); // one brief hold, released by the new frames
    EXPECT_TRUE(rig.view.transitions().heldLayer()->isHidden() || rig.view.transitions().fading());
    // The dialog shows in the picture, in the window's own frame.
    const QImage frame = rig.m.engine().latestFrame();
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::blue));
    EXPECT_EQ(frame.pixelColor(5, 5), QColor(Qt::red));

    // Moving the window moves the crop with it.
    rig.sim.desktop->setFrame(rig.shared, QRectF(150, 120, 640, 480));
    rig.sim.desktop->setFrame(save, QRectF(350, 270, 240, 160));
    rig.settle();
    EXPECT_EQ(rig.m.engine().crop(), QRectF(150, 120, 640, 480));

    rig.sim.desktop->removeWindow(save);
    rig.settle();
    EXPECT_TRUE(rig.timer.companions().empty());
    EXPECT_FALSE(rig.timer.companionScreen());
    EXPECT_FALSE(rig.m.engine().crop());
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").last(),
              QString("filter window 0x%1").arg(rig.shared, 0, 16));
}

TEST(CompanionWindows, AWindowAcrossTwoDisplaysStaysCapturedAlone) {
    CompanionRig rig;
    rig.sim.desktop->setDisplays(
        {CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, QRect(0, 0, 1920, 1080)},
         CaptureDisplay{2, QRectF(1920, 0, 1920, 1080), 1.0, QRect(1920, 0, 1920, 1080)}});
    rig.sim.desktop->setFrame(rig.shared, QRectF(1600, 100, 640, 480));
    rig.settle();
    const auto filters = rig.sim.desktop->calls.filter("filter").size();
    rig.dialog(rig.editor, QRectF(1800, 250, 240, 160));
    rig.settle();
    EXPECT_EQ(rig.timer.companions().size(), 1u);
    EXPECT_FALSE(rig.timer.companionScreen());
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").size(), filters);
}

TEST(CompanionWindows, ARefusedSwitchReturnsToTheWindowAloneUncropped) {
    CompanionRig rig;
    LogCapture log;
    rig.sim.desktop->failNext(SimCaptureOperation::Filter,
                              CaptureError(CaptureError::Code::Failed, "The display is not available."));
    rig.dialog(rig.editor);
    rig.settle();
    // The configuration with the display's crop went through before the filter was refused.
    EXPECT_EQ(rig.sim.desktop->calls.filter("configure 640x480 crop 100,100 640x480").size(), 1);
    EXPECT_FALSE(rig.timer.companionScreen());
    EXPECT_FALSE(rig.m.engine().crop());
    EXPECT_EQ(rig.sim.desktop->calls.filter("configure").last(), "configure 640x480");
    EXPECT_TRUE(rig.view.transitions().heldLayer()->isHidden());
    EXPECT_TRUE(
        log.lines.contains("Velantrix: couldn't show the window's dialogs: The display is not available."));
    // The picture is the whole window again, not a display-sized cut of it.
    const QImage frame = rig.m.engine().latestFrame();
    EXPECT_EQ(frame.pixelColor(frame.width() / 2, frame.height() / 2), QColor(Qt::red));
    // The same dialog is not tried again on every firing.
    const auto filters = rig.sim.desktop->calls.filter("filter").size();
    rig.settle();
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").size(), filters);
}

TEST(CompanionWindows, AShowDuringACompanionRunKeepsTheNewSourceUntouched) {
    CompanionRig rig;
    const auto other = rig.window(rig.mail, "Inbox", {900, 100, 640, 480}, Qt::green);
    rig.dialog(rig.editor);
    rig.sim.desktop->holdOperations(true);
    rig.tick(); // the companion run waits for the shareable content
    pump(5);
    bool shown = false;
    spawn(
        [](AppModel& m, StageSource s, bool* done) -> QCoro::Task<> {
            co_await m.show(s);
            *done = true;
        }(rig.m, rig.source(other), &shown),
        "show");
    pump(5);
    rig.sim.desktop->holdOperations(false);
    rig.sim.desktop->releaseOperations();
    for (int i = 0; i < 50 && !shown; ++i)
        pump(2);
    ASSERT_TRUE(shown);
    EXPECT_EQ(rig.m.current()->title, "Inbox");
    EXPECT_FALSE(rig.timer.companionScreen());
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter").last(),
              QString("filter window 0x%1").arg(other, 0, 16));
    EXPECT_EQ(rig.sim.desktop->calls.filter("filter display").size(), 0);
}

TEST(CompanionWindows, ACompanionStartOvertakenByAShowNeverReleasesTheShowsHold) {
    CompanionRig rig;
    rig.dialog(rig.editor);
    const auto other = rig.window(rig.mail, "Inbox", {900, 100, 640, 480}, Qt::green);
    // The companion run waits for the shareable content, then behind a reconfiguration.
    rig.sim.desktop->holdOperations(true);
    rig.sim.clock->advance(0.1);
    rig.tick();
    spawn(rig.m.engine().reconfigure(), "reconfigure");
    pump(5);
    rig.sim.desktop->releaseOperations();
    rig.sim.desktop->holdOperations(true);
    // A show comes while the companion start is on its way.
    spawn(rig.m.show(rig.source(other)), "show");
    pump(5);
    // The companion start applies first; its picture arrives while the show is still on its way.
    rig.sim.desktop->releaseOperations();
    rig.sim.desktop->holdOperations(true);
    pump(5);
    ASSERT_EQ(rig.sim.desktop->calls.filter("filter display").size(), 1);
    rig.frames(2);
    EXPECT_TRUE(rig.pictureHeld()) << "released for a picture that is not the newest";
    rig.sim.desktop->holdOperations(false);
    rig.sim.desktop->releaseOperations();
    pump(10);
    ASSERT_EQ(rig.m.current()->title, "Inbox");
    rig.frames(1);
    EXPECT_FALSE(rig.pictureHeld());
}

TEST(CompanionWindows, TheBriefHoldEndsAtTheFirstFrameOfTheDisplayEvenWhenFramesArriveAsOne) {
    CompanionRig rig;
    rig.m.settings().setTransition(StageSettings::Transition::cut);
    rig.m.applySettings();
    rig.dialog(rig.editor);
    rig.sim.clock->advance(0.1);
    rig.tick();
    pump(20);
    ASSERT_TRUE(rig.timer.companionScreen());
    ASSERT_TRUE(rig.pictureHeld()) << "a brief hold, also with a cut";
    // The frames owed after the retarget, merged in the hand-over.
    rig.sim.desktop->deliverFrames();
    rig.frames(1);
    EXPECT_FALSE(rig.pictureHeld());
}
