#include "core/StagedRig.h"

#include "model/HotkeyCenter.h"
#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "privacy/PrivateBadge.h"
#include "stage/ink/InkCanvas.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kCtrlAlt = KeyCombo::control | KeyCombo::option;
constexpr HotkeyCombo kCtrlAltS{1, kCtrlAlt}; // spotlight's default
constexpr HotkeyCombo kCtrlAltH{4, kCtrlAlt}; // halo's default

const QString kNotYet = QStringLiteral(" is not available in this version of Velantrix yet.");

// A staged model whose shortcut store re-registers the hot keys, as start() wires it.
struct ActionRig : StagedRig {
    ActionRig() {
        AppModel* m = model.get();
        model->shortcuts().onChange = [m] { m->registerHotkeys(); };
    }
    AppModel& m() { return *model; }
    // Performs an action and lets its task and, with `apply`, the settings it changed take effect.
    void perform(StageAction action, bool apply = true) {
        model->perform(action);
        pump(20);
        if (!apply) return;
        model->applySettings(); // what the settings subscription does after a switch flips
        pump(5);
    }
    // Presses a combination on the keyboard and lets the hot key's handler run.
    bool press(HotkeyCombo combo) {
        const bool held = sim.hotkeys->press(combo);
        pump(20);
        return held;
    }
    QString idOf(std::uint32_t window) const { return QStringLiteral("window-%1").arg(window); }
};

} // namespace

// --- registering the hot keys ------------------------------------------------------------------------

TEST(Hotkeys, EveryBoundActionIsGrabbedWithItsPositionPlusOneAsId) {
    ActionRig rig;
    AppModel& m = rig.m();
    m.registerHotkeys();
    EXPECT_TRUE(m.hotkeysRegistered());
    EXPECT_EQ(rig.sim.hotkeys->grabbed().size(), std::size_t(ShortcutStore::defaultBindings().size()));
    EXPECT_EQ(m.services().hotkeys->registeredCount(), 36u);
    EXPECT_FALSE(m.errorMessage());

    // A press of spotlight's combination performs `spotlight`.
    ASSERT_TRUE(rig.press(kCtrlAltS));
    EXPECT_TRUE(m.settings().spotlightOn());

    // slot9 is the last action: id 41.
    const auto w = rig.window(rig.mail, "Inbox");
    rig.reload();
    PinSlots pins = m.pins();
    pins[8] = PinnedSource::fromSource(rig.source(w));
    m.setPins(pins);
    m.services().hotkeys->fire(41);
    pump(20);
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(w));

    // Registering again first releases everything: one grab per binding, never two.
    const int ungrabs = rig.sim.hotkeys->ungrabCount();
    m.registerHotkeys();
    EXPECT_EQ(rig.sim.hotkeys->ungrabCount(), ungrabs + 1);
    EXPECT_EQ(m.services().hotkeys->registeredCount(), 36u);
}

TEST(Hotkeys, ARefusedCombinationIsReportedAndTheOthersStillWork) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.sim.hotkeys->setHeldByAnotherProgram(kCtrlAltS);
    m.registerHotkeys();
    EXPECT_FALSE(m.hotkeysRegistered());
    EXPECT_EQ(m.services().hotkeys->registeredCount(), 35u);
    EXPECT_EQ(m.errorMessage(),
              QStringLiteral("Couldn't register the shortcut Ctrl+Alt+S for \u201cSpotlight\u201d: "
                             "another program holds this combination."));
    EXPECT_FALSE(rig.press(kCtrlAltS));
    EXPECT_FALSE(m.settings().spotlightOn());
    ASSERT_TRUE(rig.press(kCtrlAltH));
    EXPECT_TRUE(m.settings().haloOn());

    // Moving the action to a free combination registers everything and clears the message.
    m.shortcuts().setCombo(KeyCombo{1, kCtrlAlt | KeyCombo::shift}, StageAction::spotlight);
    EXPECT_TRUE(m.hotkeysRegistered());
    EXPECT_FALSE(m.errorMessage());
    ASSERT_TRUE(rig.press({1, kCtrlAlt | KeyCombo::shift}));
    EXPECT_TRUE(m.settings().spotlightOn());
}

// The window server answers a round trip later: the status line keeps what it showed until every
// grab of the round is answered, then shows the outcome once.
TEST(Hotkeys, TheOutcomeShowsOnceEveryAnswerIsIn) {
    ActionRig rig;
    AppModel& m = rig.m();
    const QString refused = QStringLiteral(
        "Couldn't register the shortcut Ctrl+Alt+S for \u201cSpotlight\u201d: another program holds this "
        "combination. 1 more shortcut couldn't be registered either.");
    rig.sim.hotkeys->setHeldByAnotherProgram(kCtrlAltS);
    rig.sim.hotkeys->setHeldByAnotherProgram(kCtrlAltH);
    int messages = 0;
    QObject::connect(&m, &AppModel::changed, [&](AppModel::Property p) {
        messages += p == AppModel::Property::errorMessage;
    });
    for (const bool held : {false, true}) { // answered at once, then a round trip later
        SCOPED_TRACE(held);
        rig.sim.hotkeys->holdAnswers(held);
        messages = 0;
        m.registerHotkeys();
        if (held) {
            EXPECT_EQ(m.services().hotkeys->registeredCount(), 0u);
            rig.sim.hotkeys->releaseAnswers();
        }
        EXPECT_FALSE(m.hotkeysRegistered());
        EXPECT_EQ(m.errorMessage(), refused);
        EXPECT_EQ(messages, held ? 0 : 1) << "one message for the round, not one per answer";
    }

    // Both moved to free combinations: nothing says so before the server does.
    m.shortcuts().setCombo(KeyCombo{1, kCtrlAlt | KeyCombo::shift}, StageAction::spotlight);
    m.shortcuts().setCombo(KeyCombo{4, kCtrlAlt | KeyCombo::shift}, StageAction::halo);
    EXPECT_FALSE(m.hotkeysRegistered());
    EXPECT_EQ(m.errorMessage(), refused);
    rig.sim.hotkeys->releaseAnswers();
    EXPECT_TRUE(m.hotkeysRegistered());
    EXPECT_FALSE(m.errorMessage());
    ASSERT_TRUE(rig.press({1, kCtrlAlt | KeyCombo::shift}));
    EXPECT_TRUE(m.settings().spotlightOn());
}

TEST(Hotkeys, WithoutAKeyboardServiceEveryFailureIsCounted) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.sim.hotkeys->setAvailable(false);
    m.registerHotkeys();
    EXPECT_FALSE(m.hotkeysRegistered());
    EXPECT_EQ(
        m.errorMessage(),
        QStringLiteral("Couldn't register the shortcut Ctrl+Alt+Tab for \u201cPut the window I'm in on "
                       "stage\u201d: no keyboard service. 35 more shortcuts couldn't be registered either."));
}

TEST(Hotkeys, SuspendedStoreReleasesEveryHotKeyAndResumingRegistersThemAgain) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.sim.hotkeys->setHeldByAnotherProgram(kCtrlAltS);
    m.registerHotkeys();
    ASSERT_FALSE(m.hotkeysRegistered());

    m.shortcuts().setSuspended(true); // the settings window records a combination
    EXPECT_TRUE(rig.sim.hotkeys->grabbed().empty());
    EXPECT_EQ(m.services().hotkeys->registeredCount(), 0u);
    EXPECT_FALSE(m.hotkeysRegistered()) << "keeps its value while suspended";
    EXPECT_FALSE(rig.press(kCtrlAltH));
    EXPECT_FALSE(m.settings().haloOn());

    rig.sim.hotkeys->setHeldByAnotherProgram(kCtrlAltS, false);
    m.shortcuts().setSuspended(false);
    EXPECT_TRUE(m.hotkeysRegistered());
    EXPECT_EQ(m.services().hotkeys->registeredCount(), 36u);
    ASSERT_TRUE(rig.press(kCtrlAltH));
    EXPECT_TRUE(m.settings().haloOn());
}

// --- the actions ------------------------------------------------------------------------------------

TEST(Actions, SwitchActionsFlipTheirSettingBothWays) {
    ActionRig rig;
    AppModel& m = rig.m();
    StageSettings& s = m.settings();
    struct Case {
        StageAction action;
        std::function<bool()> value;
    };
    const Case cases[] = {
        {StageAction::spotlight, [&] { return s.spotlightOn(); }},
        {StageAction::halo, [&] { return s.haloOn(); }},
        {StageAction::zoom, [&] { return s.zoomOn(); }},
        {StageAction::draw, [&] { return s.drawOn(); }},
        {StageAction::text, [&] { return s.textOn(); }},
        {StageAction::keys, [&] { return s.keysOn(); }},
        {StageAction::quiet, [&] { return s.quietOn(); }},
        {StageAction::pauseGuard, [&] { return m.guardPaused(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.action).toStdString());
        const bool before = c.value();
        rig.perform(c.action);
        EXPECT_NE(c.value(), before);
        rig.perform(c.action);
        EXPECT_EQ(c.value(), before);
    }
}

// Without applying the settings: starting the camera is covered with the settings.
TEST(Actions, CameraOrders) {
    ActionRig rig;
    AppModel& m = rig.m();
    StageSettings& s = m.settings();
    using Corner = StageSettings::Corner;
    using Shape = StageSettings::CameraShape;

    // Solo needs the camera; solo again turns only solo off.
    s.setCameraOn(false);
    rig.perform(StageAction::solo, false);
    EXPECT_TRUE(s.cameraOn());
    EXPECT_TRUE(s.soloOn());
    rig.perform(StageAction::solo, false);
    EXPECT_TRUE(s.cameraOn());
    EXPECT_FALSE(s.soloOn());

    s.setCameraCorner(Corner::custom);
    std::vector<Corner> corners;
    for (int i = 0; i < 5; ++i) {
        rig.perform(StageAction::cameraCorner, false);
        corners.push_back(s.cameraCorner());
    }
    EXPECT_EQ(corners, (std::vector<Corner>{Corner::bottomRight, Corner::bottomLeft, Corner::topLeft,
                                            Corner::topRight, Corner::bottomRight}));
    s.setCameraCorner(Corner::center);
    rig.perform(StageAction::cameraCorner, false);
    EXPECT_EQ(s.cameraCorner(), Corner::bottomRight);

    s.setCameraShape(Shape::circle);
    std::vector<Shape> shapes;
    for (int i = 0; i < 4; ++i) {
        rig.perform(StageAction::cameraShape, false);
        shapes.push_back(s.cameraShape());
    }
    EXPECT_EQ(shapes, (std::vector<Shape>{Shape::rounded, Shape::wide, Shape::tall, Shape::circle}));
}

TEST(Actions, FreezeOnlyWithSomethingOnStageAndAGuardHoldOutlastsIt) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.perform(StageAction::freeze);
    EXPECT_FALSE(m.frozen());
    EXPECT_FALSE(m.engine().held());

    rig.showWindow();
    rig.perform(StageAction::freeze);
    EXPECT_TRUE(m.frozen());
    EXPECT_TRUE(m.engine().held());
    m.holdForGuard();
    rig.perform(StageAction::freeze);
    EXPECT_FALSE(m.frozen());
    EXPECT_TRUE(m.engine().held()) << "the privacy guard still holds the picture";
}

TEST(Actions, ClearTurnsOffTheStageEffectsOnly) {
    ActionRig rig;
    AppModel& m = rig.m();
    StageSettings& s = m.settings();
    rig.showWindow();
    s.setCameraOn(true);
    s.setKeysOn(true);
    s.setQuietOn(true);
    s.setDrawOn(true);
    s.setZoomOn(true);
    s.setSpotlightOn(true);
    s.setHaloOn(true);
    s.setTextOn(true);
    m.stageInk().addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.9, 0.9}});
    rig.perform(StageAction::clear, false);
    EXPECT_FALSE(s.drawOn() || s.zoomOn() || s.spotlightOn() || s.haloOn() || s.textOn());
    EXPECT_TRUE(m.stageInk().strokes().empty());
    EXPECT_TRUE(s.cameraOn() && s.keysOn() && s.quietOn());
}

TEST(Actions, NextAndPreviousWrapAround) {
    ActionRig rig;
    AppModel& m = rig.m();
    const auto a = rig.window(rig.editor, "A");
    const auto b = rig.window(rig.mail, "B");
    rig.reload();
    const QStringList ids = rig.sourceIds();
    ASSERT_EQ(ids.size(), 3); // the display, then the windows
    ASSERT_TRUE(ids.contains(rig.idOf(a)) && ids.contains(rig.idOf(b)));

    struct Step {
        StageAction action;
        QString expected;
    };
    const Step steps[] = {
        {StageAction::previous, ids.last()},  // nothing on stage: the last source
        {StageAction::next, ids.first()},     // from the last: wraps to the first
        {StageAction::next, ids[1]},          //
        {StageAction::previous, ids.first()}, //
        {StageAction::previous, ids.last()},  // from the first: wraps to the last
    };
    rig.perform(StageAction::stop);
    for (const Step& step : steps) {
        rig.perform(step.action);
        ASSERT_TRUE(m.current());
        EXPECT_EQ(m.current()->id, step.expected) << rawValue(step.action).toStdString();
    }
    rig.perform(StageAction::stop);
    rig.perform(StageAction::next);
    EXPECT_EQ(m.current()->id, ids.first()) << "nothing on stage: the first source";

    rig.perform(StageAction::stop);
    EXPECT_FALSE(m.current());
}

TEST(Actions, ShareWindowPutsTheFocusedWindowOnStageOrSaysWhyNot) {
    ActionRig rig;
    AppModel& m = rig.m();
    const auto own = rig.sim.desktop->ownApplication();
    const auto ownWindow = rig.window(own, "Velantrix controls");
    const auto tiny = rig.window(rig.mail, "Tiny", {0, 0, 100, 300});
    const auto doc = rig.window(rig.editor, "Doc", {50, 50, 800, 600});
    const auto hidden = rig.sim.desktop->addApplication("org.vault", "Vault");
    const auto vault = rig.window(hidden, "Secrets", {50, 50, 800, 600});
    rig.sim.desktop->find(vault)->capturable = false; // keeps itself out of capture

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<QString> message;
        std::optional<std::uint32_t> onStage;
    };
    const Case cases[] = {
        {"no screen access", [&] { m.setHasScreenAccess(false); },
         QString("Allow screen recording first, then quit and reopen Velantrix."), std::nullopt},
        {"this program in front",
         [&] {
             m.setHasScreenAccess(true);
             rig.sim.desktop->activate(ownWindow);
         },
         QString("Switch to the window you want to share first, then press the shortcut."), std::nullopt},
        {"only window too narrow", [&] { rig.sim.desktop->activate(tiny); },
         QString("Mail has no window to share."), std::nullopt},
        {"a window that keeps itself private", [&] { rig.sim.desktop->activate(vault); },
         QString("Vault is private, so the stage is blurred. Choose another window to show it again."),
         std::nullopt},
        {"an ordinary window", [&] { rig.sim.desktop->activate(doc); }, std::nullopt, doc},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        m.setErrorMessage(std::nullopt);
        rig.perform(StageAction::shareWindow);
        EXPECT_EQ(m.errorMessage(), c.message);
        if (c.onStage) {
            ASSERT_TRUE(m.current());
            EXPECT_EQ(m.current()->id, rig.idOf(*c.onStage));
        } else {
            EXPECT_FALSE(m.current());
        }
    }
}

TEST(Actions, ShareWindowRefusesAGuardedApplication) {
    ActionRig rig;
    AppModel& m = rig.m();
    const auto inbox = rig.window(rig.mail, "Inbox", {50, 50, 800, 600});
    rig.sim.desktop->activate(inbox);
    m.guarded().addApp("org.mail", "Mail");
    rig.perform(StageAction::shareWindow);
    EXPECT_FALSE(m.current());
    EXPECT_EQ(m.errorMessage(),
              QString("Mail is private, so the stage is blurred. Choose another window to show it again."));
    ASSERT_TRUE(m.privateBadge().lastShown);
    EXPECT_EQ(m.privateBadge().lastShown->text, "Mail is on your privacy list");
}

TEST(Actions, ShareScreenTakesTheDisplayUnderThePointer) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.sim.desktop->setDisplays({CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, {}},
                                  CaptureDisplay{2, QRectF(1920, 0, 1280, 1024), 1.0, {}}});
    struct Case {
        QPointF pointer;
        QString display;
    };
    for (const Case& c : {Case{{2000, 500}, "display-2"}, Case{{100, 100}, "display-1"},
                          Case{{1920, 0}, "display-2"}, Case{{-50, 5000}, "display-1"}}) {
        rig.sim.pointer->moveTo(c.pointer);
        rig.perform(StageAction::shareScreen);
        ASSERT_TRUE(m.current());
        EXPECT_EQ(m.current()->id, c.display) << c.pointer.x() << "," << c.pointer.y();
    }

    ActionRig noDisplay;
    noDisplay.sim.desktop->setDisplays({});
    noDisplay.perform(StageAction::shareScreen);
    EXPECT_FALSE(noDisplay.m().current());
    EXPECT_FALSE(noDisplay.m().errorMessage());
}

TEST(Actions, NumberSlotsShowTheirPinOrSayItIsNotOpen) {
    ActionRig rig;
    AppModel& m = rig.m();
    const auto doc = rig.window(rig.editor, "Doc");
    const auto notes = rig.window(rig.mail, "Notes");
    rig.reload();
    PinSlots pins = m.pins();
    pins[0] = PinnedSource::fromSource(rig.source(doc));
    pins[3] = PinnedSource::fromSource(rig.source(notes));
    m.setPins(pins);

    rig.perform(StageAction::slot2); // empty
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.errorMessage());

    rig.perform(StageAction::slot1);
    ASSERT_TRUE(m.current());
    EXPECT_EQ(m.current()->id, rig.idOf(doc));

    rig.sim.desktop->removeWindow(notes); // Mail has no window left
    rig.perform(StageAction::slot4);
    EXPECT_EQ(m.current()->id, rig.idOf(doc));
    EXPECT_EQ(m.errorMessage(), QString("Pinned source 4 (Notes) isn't open right now."));
}

TEST(Actions, FollowTurnsOnWithAClearStatusLineAndTurnsOffTakingTheSourceOff) {
    ActionRig rig;
    AppModel& m = rig.m();
    rig.showWindow();
    m.setErrorMessage(QStringLiteral("stale"));
    rig.perform(StageAction::follow);
    EXPECT_TRUE(m.following());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_TRUE(m.current());
    rig.perform(StageAction::follow);
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.current());
}

TEST(Actions, HoldMusicThatCannotPlayTurnsItselfOffAndSaysWhy) {
    ActionRig rig;
    AppModel& m = rig.m();
    m.settings().setMusicTrack("music-1.m4a");
    rig.perform(StageAction::music);
    EXPECT_FALSE(m.musicArmed());
    ASSERT_TRUE(m.errorMessage());
    EXPECT_TRUE(m.errorMessage()->startsWith("Velantrix couldn't play the music: "));
}
