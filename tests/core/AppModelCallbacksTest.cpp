#include "core/StagedRig.h"

#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "base/Defaults.h"
#include "stage/ink/InkCanvas.h"

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kS = 1; // the S key's position
constexpr int kCtrlShift = KeyCombo::control | KeyCombo::shift;

QString keysText(int keyCode, int modifiers, const ModelRig& rig) {
    return KeyCombo{keyCode, modifiers}.displayText(rig.sim.keyNames.get());
}

} // namespace

TEST(Keycaps, RepeatedPressesCountUpWhileEachFollowsWithin1_4s) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.settings().setKeysOn(true);
    rig.showWindow();
    ASSERT_FALSE(m.shortcuts().isBound(kS, kCtrlShift));
    const QString bare = keysText(kS, kCtrlShift, rig);
    struct Press {
        double after;
        QString shown;
    };
    // Each press counts from the one before, so 1.3 s steps keep counting past 1.4 s in total.
    const std::vector<Press> presses{
        {0, bare},    {1.3, bare + " \u00d72"}, {1.3, bare + " \u00d73"}, {0.2, bare + " \u00d74"},
        {1.45, bare}, {0.5, bare + " \u00d72"}};
    for (const auto& p : presses) {
        rig.sim.clock->advance(p.after);
        m.showPressedKeys(kS, kCtrlShift);
        EXPECT_EQ(rig.view.keycaps().text(), p.shown);
    }
    // Another combination starts again.
    m.showPressedKeys(kS, KeyCombo::control);
    EXPECT_EQ(rig.view.keycaps().text(), keysText(kS, KeyCombo::control, rig));
}

TEST(Keycaps, NotShownForOwnShortcutsOrWithNothingOnStage) {
    StagedRig rig;
    AppModel& m = *rig.model;
    const KeyCombo bound = ShortcutStore::defaultBindings().first();
    struct Case {
        const char* name;
        std::function<void()> arrange;
        KeyCombo combo;
    };
    const std::vector<Case> cases{
        {"nothing on stage", [&] { m.settings().setKeysOn(true); }, {kS, kCtrlShift}},
        {"bound to a stage action", [&] { rig.showWindow(); }, bound},
        {"keycaps off", [&] { m.settings().setKeysOn(false); }, {kS, kCtrlShift}},
        {"recording a shortcut",
         [&] {
             m.settings().setKeysOn(true);
             m.shortcuts().setSuspended(true);
         },
         {kS, kCtrlShift}},
    };
    for (const auto& c : cases) {
        c.arrange();
        const auto before = rig.view.keycaps().number();
        m.showPressedKeys(c.combo.keyCode, c.combo.modifiers);
        EXPECT_EQ(rig.view.keycaps().number(), before) << c.name;
    }
}

TEST(Keycaps, KeysTypedInAnyApplicationReachTheStageThroughTheWatcher) {
    StagedRig rig;
    AppModel& m = *rig.model;
    AppModel* model = &m; // as start() wires it
    m.keys().onShortcut = [model](int keyCode, int modifiers) { model->showPressedKeys(keyCode, modifiers); };
    m.settings().setKeysOn(true);
    m.applySettings();
    ASSERT_TRUE(m.keys().isWatching());
    rig.showWindow();
    const auto before = rig.view.keycaps().number();
    rig.sim.keyTap->type(kS, 0);
    rig.sim.keyTap->type(kS, KeyCombo::shift);
    rig.sim.keyTap->type(kS, kCtrlShift, true);
    EXPECT_EQ(rig.view.keycaps().number(), before);
    rig.sim.keyTap->type(kS, kCtrlShift);
    EXPECT_EQ(rig.view.keycaps().number(), before + 1);
    EXPECT_EQ(rig.view.keycaps().text(), keysText(kS, kCtrlShift, rig));

    m.settings().setKeysOn(false);
    m.applySettings();
    EXPECT_FALSE(m.keys().isWatching());
    EXPECT_FALSE(rig.sim.keyTap->type(kS, kCtrlShift)); // the tap no longer listens
}

TEST(Keycaps, AKeyboardRefusedAfterTheStartSaysSoWhileTheSwitchStaysOn) {
    ModelRig rig;
    AppModel& m = *rig.model;
    const QString refused(
        "Showing shortcuts needs to listen to the keyboard, and this desktop session doesn't allow it.");
    m.settings().setKeysOn(true);
    m.start(); // wires the watcher's notices
    pump();
    ASSERT_TRUE(m.keys().isWatching());
    ASSERT_FALSE(m.errorMessage());

    ASSERT_TRUE(rig.sim.keyTap->refuse());
    EXPECT_EQ(m.errorMessage(), refused);
    EXPECT_FALSE(m.keys().isWatching());
    EXPECT_TRUE(m.settings().keysOn());

    // Off and on again asks again; this time the session allows it.
    m.setErrorMessage(std::nullopt);
    m.settings().setKeysOn(false);
    pump();
    m.settings().setKeysOn(true);
    pump();
    EXPECT_EQ(rig.sim.keyTap->startCount(), 2);
    EXPECT_TRUE(m.keys().isWatching());
    EXPECT_FALSE(m.errorMessage());

    // Refused as the switch goes off: nothing to say.
    m.settings().setKeysOn(false);
    ASSERT_TRUE(rig.sim.keyTap->refuse());
    EXPECT_FALSE(m.errorMessage());
}

TEST(Callbacks, ACaptureStoppedBySystemClearsTheStageAndSaysWhy) {
    StagedRig rig;
    AppModel& m = *rig.model;
    rig.showDisplay();
    ASSERT_TRUE(rig.view.hasPicture());
    m.setErrorMessage(QString("earlier"));
    m.setErrorFix(AppModel::ErrorFix{"Fix", "somewhere"});
    rig.view.holdPicture(false);
    rig.view.setPointer(PicturePoint(0.5, 0.5));
    m.stageInk().addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.9, 0.9}});
    m.glow().window.orderInFront();

    m.captureStopped(CaptureError(CaptureError::Code::DisplayRemoved, "The display was disconnected."));
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(rig.view.hasPicture());
    EXPECT_TRUE(rig.view.transitions().heldLayer()->isHidden()); // dropped without a transition
    EXPECT_FALSE(rig.view.transitions().fading());
    EXPECT_FALSE(rig.view.pointer());
    EXPECT_TRUE(m.stageInk().strokes().empty());
    EXPECT_FALSE(m.glow().window.visible);
    EXPECT_EQ(m.errorMessage(), QString("Capture stopped: The display was disconnected."));
    EXPECT_FALSE(m.errorFix());
}

TEST(Callbacks, AWindowClosedOnStageComesOffWithTheTransitionAndTheNextSourceShowsAsUsual) {
    // Whichever notices first: the capture's stream, or the main timer finding the window gone.
    for (const bool streamFirst : {true, false}) {
        SCOPED_TRACE(streamFirst ? "the stream noticed first" : "the timer noticed first");
        StagedRig rig;
        AppModel& m = *rig.model;
        AppModel* model = &m; // as start() wires it
        m.engine().onStop = [model](const CaptureError& e) { model->captureStopped(e); };
        const auto closed = rig.showWindow();
        const auto next = rig.window(rig.mail, "Inbox", {900, 100, 640, 480}, Qt::green);
        rig.tick();
        rig.sim.desktop->removeWindow(closed); // the stream's notice is on its way
        if (!streamFirst) m.timerFired();
        pump();
        EXPECT_TRUE(rig.view.transitions().isHeld()) << "the last picture stays for the transition";
        rig.tick();
        pump(20);
        EXPECT_FALSE(m.current());
        EXPECT_FALSE(m.errorMessage());
        EXPECT_FALSE(rig.view.hasPicture());
        rig.sim.clock->advance(2);
        pump(10);
        EXPECT_FALSE(rig.view.transitions().isHeld());

        await(m.show(rig.source(next)));
        rig.frames(2);
        EXPECT_TRUE(rig.view.hasPicture()) << "the idle screen gives way to the new window";
        EXPECT_FALSE(m.errorMessage());
        const QImage& shown = m.engine().layer()->contents();
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::green));
    }
}

TEST(Callbacks, FirstFrameShowsThePictureOnlyWithSomethingOnStage) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.firstFrame();
    EXPECT_FALSE(rig.view.hasPicture());
    rig.showWindow();
    rig.view.setHasPicture(false);
    m.firstFrame();
    EXPECT_TRUE(rig.view.hasPicture());
}

TEST(Callbacks, DraggingTheCameraStoresThePositionThenTheCorner) {
    ModelRig rig;
    AppModel& m = *rig.model;
    QList<StageSettings::Setting> saved;
    QObject::connect(&m.settings(), &StageSettings::changed, [&](StageSettings::Setting s) { saved << s; });
    m.cameraMoved(0.2, 0.7);
    EXPECT_EQ(saved, (QList<StageSettings::Setting>{StageSettings::Setting::cameraCustom,
                                                    StageSettings::Setting::cameraCorner}));
    EXPECT_EQ(m.settings().cameraCustom(), QPointF(0.2, 0.7));
    EXPECT_EQ(m.settings().cameraCorner(), StageSettings::Corner::custom);
}

TEST(Callbacks, FaceFollowingWaitsForAClearMoveThenGlides) {
    struct Case {
        double offset;
        int firstMove; // report that first moves the framing; 0: never
    };
    for (const Case c : {Case{0.04, 0}, Case{0.06, 6}}) {
        StagedRig rig;
        AppModel& m = *rig.model;
        int firstMove = 0, lastMove = 0;
        for (int report = 1; report <= 200; ++report) {
            const QPointF before = rig.view.cameraFocus();
            m.followFace(0.5 + c.offset, 0.5);
            if (rig.view.cameraFocus() != before) {
                if (!firstMove) firstMove = report;
                lastMove = report;
            }
        }
        EXPECT_EQ(firstMove, c.firstMove) << c.offset;
        if (!c.firstMove) continue;
        // It glides a tenth of the way per report and rests within 0.006 of the face.
        EXPECT_FALSE(m.cameraControl().gliding());
        EXPECT_LT(lastMove, 200);
        EXPECT_LE(std::abs(0.5 + c.offset - rig.view.cameraFocus().x()), 0.006);
        EXPECT_GT(std::abs(0.5 + c.offset - rig.view.cameraFocus().x()), 0.005);
    }
}

TEST(Callbacks, FaceFollowingNeedsCentringOn) {
    StagedRig rig;
    rig.model->settings().setCameraCentre(false);
    for (int i = 0; i < 30; ++i)
        rig.model->followFace(0.9, 0.9);
    EXPECT_EQ(rig.view.cameraFocus(), QPointF(0.5, 0.5));
}

TEST(Callbacks, TheLastSetupIsOfferedOnlyWhenRememberedAndWorthRestoring) {
    const LastSetup withCamera{std::nullopt, true};
    const LastSetup empty{std::nullopt, false};
    struct Case {
        const char* name;
        bool remember;
        std::optional<QByteArray> stored;
        bool offered;
    };
    const std::vector<Case> cases{
        {"camera on", true, withCamera.toData(), true},
        {"remembering off", false, withCamera.toData(), false},
        {"no source, camera off", true, empty.toData(), false},
        {"unreadable", true, QByteArray("{not json"), false},
        {"nothing stored", true, std::nullopt, false},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        AppModel& m = *rig.model;
        m.settings().setRememberSetup(c.remember);
        if (c.stored) rig.sim.defaults->standard()->set("lastSetup", *c.stored);
        m.loadLastSetup();
        EXPECT_EQ(bool(m.lastSetup()), c.offered) << c.name;
    }
}

TEST(Callbacks, ClosingTheStageWindowTakesEverythingOffWithTheTransition) {
    StagedRig rig;
    AppModel& m = *rig.model;
    rig.showWindow();
    m.setFollowing(true);
    m.stageCloseRequested();
    EXPECT_TRUE(m.current()); // returns at once; the work is a task of its own
    pump(20);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.engine().isRunning());
    EXPECT_TRUE(rig.view.transitions().fading() || !rig.view.transitions().heldLayer()->isHidden()); // the picture fades out
}

TEST(Callbacks, TheInkOverlayShowsOnlyDrawingsOverWhatIsOnStage) {
    StagedRig rig;
    AppModel& m = *rig.model;
    InkOverlay& ink = m.inkOverlay();
    const auto w = rig.showWindow({100, 100, 640, 480});
    rig.tick(); // the window's frame becomes known
    m.updateOverlays();
    EXPECT_FALSE(ink.window.visible); // drawing on screen is on, but nothing is drawn

    ink.host->setFrame(QRectF(0, 0, 640, 480));
    ink.ink()->addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.5, 0.5}});
    ASSERT_EQ(ink.ink()->strokes().size(), 1u);
    m.updateOverlays();
    EXPECT_TRUE(ink.window.visible);
    EXPECT_EQ(ink.window.frame, QRectF(100, 100, 640, 480));
    EXPECT_EQ(ink.window.above, w);

    m.spotlightOverlay().window.number = 77;
    m.spotlightOverlay().window.orderAbove(w);
    m.updateOverlays();
    EXPECT_EQ(ink.window.above, 77u); // above the spotlight, which is above the window

    rig.sim.desktop->setOnScreen(w, false); // minimised
    rig.tick();
    EXPECT_FALSE(ink.window.visible);

    rig.showDisplay();
    rig.tick();
    m.updateOverlays();
    EXPECT_TRUE(ink.window.visible);
    EXPECT_EQ(ink.window.frame, QRectF(0, 0, 1920, 1080));
    EXPECT_EQ(ink.window.level, OverlayWindow::kFrontLevel);

    m.settings().setDrawOnScreen(false);
    m.updateOverlays();
    EXPECT_FALSE(ink.window.visible);
}
