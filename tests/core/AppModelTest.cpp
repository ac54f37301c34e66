#include "core/AppModelFixture.h"

#include "idle/HoldMusic.h"
#include "base/Defaults.h"
#include "privacy/PrivateBadge.h"

using namespace vx;
using namespace vx::test;

TEST(AppModel, FreshModel) {
    ModelRig rig;
    const AppModel& m = *rig.model;
    EXPECT_TRUE(std::all_of(m.pins().begin(), m.pins().end(), [](const auto& p) { return !p; }));
    EXPECT_TRUE(m.sources().isEmpty());
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_TRUE(m.hotkeysRegistered());
    EXPECT_TRUE(m.hasScreenAccess());
    EXPECT_FALSE(m.askedForScreenAccess());
    EXPECT_FALSE(m.mainTimer().timer()); // nothing runs before start

    SimPlatform refused;
    refused.permissions->screenAllowed = false;
    refused.permissions->inputAllowed = false;
    AppModel asked(refused.platform(), Services::make(refused.platform()), {"velantrix", "--pretend-asked"},
                   refused.defaults->standard());
    EXPECT_FALSE(asked.hasScreenAccess());
    EXPECT_FALSE(asked.keysAllowed());
    EXPECT_EQ(refused.permissions->screenPrompts, 0);
    EXPECT_TRUE(asked.askedForScreenAccess());
}

TEST(AppModel, PinsLoadSlotBySlotAndWhatCannotBeReadIsKeptAsideAndSaidOnce) {
    SimPlatform sim;
    auto defaults = sim.defaults->standard();
    defaults->set("pins", QByteArray(R"([{"app":"A"},{"windowID":4,"app":"Editor","title":"Doc"}])"));
    for (const bool first : {true, false}) {
        AppModel m(sim.platform(), Services::make(sim.platform()), {"velantrix"}, defaults);
        m.start();
        EXPECT_FALSE(m.pins()[0]);
        ASSERT_TRUE(m.pins()[1]);
        EXPECT_EQ(m.pins()[1]->title, "Doc");
        EXPECT_EQ(defaults->arrayValue("pins.unreadable"), QVariantList{QByteArray(R"({"app":"A"})")});
        if (first)
            EXPECT_EQ(m.errorMessage(), "Some pinned sources couldn't be loaded, so Velantrix kept them aside.");
        else
            EXPECT_FALSE(m.errorMessage()) << "what was kept aside before is not said again";
    }
}

TEST(AppModel, AudienceLine) {
    ModelRig rig;
    AppModel& m = *rig.model;
    struct Case {
        QString idleTitle;
        QString expected;
    };
    for (const Case& c :
         {Case{"  \t ", "Nothing on stage, so your audience sees the idle screen"},
          Case{" Back soon\t", "Nothing on stage, so your audience sees \u201cBack soon\u201d"},
          Case{"Two\nlines ", "Nothing on stage, so your audience sees \u201cTwo lines\u201d"}}) {
        m.settings().setIdleTitle(c.idleTitle);
        EXPECT_EQ(m.audienceLine(), c.expected);
    }
    const auto untitled = rig.window(rig.editor, "", {0, 0, 800, 600});
    m.setCurrent(rig.source(untitled));
    EXPECT_EQ(m.audienceLine(), "Your audience sees Editor");
    EXPECT_EQ(m.coverText(), "Your audience sees Editor");
    m.settings().setCameraOn(true);
    m.settings().setSoloOn(true);
    EXPECT_EQ(m.audienceLine(), "Your audience sees your camera");
}

TEST(AppModel, TimerIntervalRules) {
    ModelRig rig;
    AppModel& m = *rig.model;
    auto& s = m.settings();
    s.setGlowOn(false);
    const auto w = rig.window(rig.editor, "Doc");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        double interval;
    };
    const std::vector<Case> cases = {
        {"idle, empty list, no effects", [&] {}, 0.5},
        {"a window on stage", [&] { m.setCurrent(rig.source(w)); }, 0.1},
        {"glow with a still window", [&] { s.setGlowOn(true); }, 0.1},
        {"glow with a display",
         [&] {
             m.setCurrent(StageSource::fromDisplay({1, QRectF(0, 0, 1920, 1080)}, 0));
         },
         1.0 / 30},
        {"a pointer effect",
         [&] {
             s.setGlowOn(false);
             s.setHaloOn(true);
         },
         1.0 / 60},
        {"guard watching",
         [&] {
             s.setHaloOn(false);
             m.setCurrent(std::nullopt);
             m.guarded().addApp("org.mail", "Mail");
         },
         0.1},
        {"guard paused", [&] { m.setGuardPaused(true); }, 0.5},
    };
    for (const auto& c : cases) {
        c.arrange();
        m.updateTimer();
        EXPECT_NEAR(m.mainTimer().timer()->interval(), c.interval, 1e-9) << c.name;
    }
    // The same interval keeps the same timer.
    const Timer* before = m.mainTimer().timer();
    m.updateTimer();
    EXPECT_EQ(m.mainTimer().timer(), before);
}

TEST(AppModel, MusicThatCannotPlaySwitchesItselfOffAndSaysWhy) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.settings().setMusicTrack("music-1.m4a");
    m.setMusicArmed(true);
    EXPECT_FALSE(m.musicArmed());
    EXPECT_TRUE(m.errorMessage()->startsWith("Velantrix couldn't play the music: "));

    // Without a track nothing is tried and nothing is said.
    m.setErrorMessage(std::nullopt);
    m.settings().setMusicTrack("");
    m.setMusicPreviewing(true);
    EXPECT_TRUE(m.musicPreviewing());
    EXPECT_FALSE(m.errorMessage());
}

TEST(AppModel, ErrorFixGoesWithTheMessageAndFollowFocusOff) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.setErrorMessage(
        QString("Mail is private, so nothing is shared. Switch to another window to share it."));
    m.setErrorFix(AppModel::ErrorFix{"Open", "pane"});
    m.setErrorMessage(m.errorMessage()); // the same text keeps the fix
    EXPECT_TRUE(m.errorFix());
    const QString privateLine("Mail is private, so nothing is shared. Switch to another window to share it.");
    m.reportPrivateApp("Mail"); // veils the stage
    m.setErrorMessage(privateLine);
    m.setErrorFix(AppModel::ErrorFix{"Open", "pane"});
    m.setFollowing(true);
    m.setFollowing(false);
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(m.errorFix());
    EXPECT_FALSE(m.privacyGuard().veiled());

    // With a source on stage, turning follow focus off leaves the veil and the line alone.
    m.setCurrent(rig.source(rig.window(rig.editor, "Doc")));
    m.reportPrivateApp("Mail");
    m.setErrorMessage(privateLine);
    m.setFollowing(true);
    m.setFollowing(false);
    EXPECT_TRUE(m.privacyGuard().veiled());
    EXPECT_TRUE(m.errorMessage());
}
