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
    EXPECT_FALSE(m.mainTimer()); // nothing runs before start

    SimPlatform refused;
    refused.permissions->screenAllowed = false;
    refused.permissions->inputAllowed = false;
    AppModel asked(refused.platform(), {"velantrix", "--pretend-asked"}, refused.defaults->standard());
    EXPECT_FALSE(asked.hasScreenAccess());
    EXPECT_FALSE(asked.keysAllowed());
    EXPECT_EQ(refused.permissions->screenPrompts, 0);
    EXPECT_TRUE(asked.askedForScreenAccess());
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
          Case{"Two\nlines ", "Nothing on stage, so your audience sees \u201cTwo\nlines\u201d"}}) {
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
        {"glow with a window", [&] { s.setGlowOn(true); }, 1.0 / 60},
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
        EXPECT_NEAR(m.mainTimer()->interval(), c.interval, 1e-9) << c.name;
    }
    // The same interval keeps the same timer.
    const Timer* before = m.mainTimer();
    m.updateTimer();
    EXPECT_EQ(m.mainTimer(), before);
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

TEST(AppModel, ChaptersAndSoundFollowTheStageWhileRecording) {
    ModelRig rig;
    AppModel& m = *rig.model;
    auto& rec = m.recorder();
    // Runs a recorder task with its queue served.
    auto run = [&](auto task) {
        bool done = false;
        spawn(
            [](decltype(task) t, bool* d) -> QCoro::Task<> {
                co_await std::move(t);
                *d = true;
            }(std::move(task), &done),
            "test");
        for (int i = 0; i < 50 && !done; ++i) {
            rec.queue().drain();
            pump(1);
        }
        ASSERT_TRUE(done);
    };
    const auto w = rig.window(rig.editor, "Doc");
    m.setCurrent(rig.source(w));
    m.settings().setRecordSound(true);
    m.settings().setSoundStageOnly(true);
    // The model doesn't start recordings yet: the recorder is started here.
    run(rec.start(QSizeF(640, 360), 1, false, {}, true, m.stageSoundApp(), 30));
    m.setRecordingSince(QDateTime::currentDateTime());
    const auto sound = [&] {
        for (int i = 0; i < 5; ++i) {
            pump(1);
            rec.queue().drain();
        }
        pump(2);
        return rig.sim.audioInput->computerSoundChoices().at(0);
    };

    m.setCurrent(rig.source(w)); // same source: no chapter
    EXPECT_EQ(sound(), (ComputerSound{ComputerSound::Kind::application, rig.editor.pid}));
    m.setCurrent(std::nullopt);
    EXPECT_EQ(sound(), (ComputerSound{ComputerSound::Kind::application, std::nullopt})); // idle
    m.suppressNextSourceChapter = true;
    m.setCurrent(StageSource::fromDisplay({1, QRectF(0, 0, 1920, 1080)}, 0));
    EXPECT_FALSE(m.suppressNextSourceChapter);
    EXPECT_EQ(sound(), ComputerSound{}); // a display: everything

    // The one chapter marked reaches the finished movie.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    rec.appendFrame(frame, rig.sim.clock->now());
    rig.sim.clock->advance(10);
    std::optional<QString> movie;
    run([](StageRecorder& r, std::optional<QString>* out) -> QCoro::Task<> {
        *out = (co_await r.stop()).movie;
    }(rec, &movie));
    ASSERT_TRUE(movie);
    const auto chapters = rig.sim.movies->movie(*movie).chapters;
    ASSERT_EQ(chapters.size(), 1u);
    EXPECT_EQ(chapters[0].title, "Idle screen");
}

TEST(AppModel, ErrorFixGoesWithTheMessageAndFollowFocusOff) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.setErrorMessage(
        QString("Mail is private, so nothing is shared. Switch to another window to share it."));
    m.setErrorFix(AppModel::ErrorFix{"Open", "pane"});
    m.setErrorMessage(m.errorMessage()); // the same text keeps the fix
    EXPECT_TRUE(m.errorFix());
    m.veiled = true;
    m.setFollowing(true);
    m.setFollowing(false);
    EXPECT_FALSE(m.errorMessage());
    EXPECT_FALSE(m.errorFix());
    EXPECT_FALSE(m.veiled);

    // With a source on stage, turning follow focus off leaves the veil and the line alone.
    m.setCurrent(rig.source(rig.window(rig.editor, "Doc")));
    m.veiled = true;
    m.setErrorMessage(
        QString("Mail is private, so nothing is shared. Switch to another window to share it."));
    m.setFollowing(true);
    m.setFollowing(false);
    EXPECT_TRUE(m.veiled);
    EXPECT_TRUE(m.errorMessage());
}
