#include "core/StagedRig.h"
#include "scenes/SceneStore.h"
#include "idle/HoldMusic.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::test;

namespace {

// A model with its stage view and a hold-music track it can open.
struct IdleRig : StagedRig {
    AppModel& m = *model;
    IdleRig() {
        const QString track = QDir(sim.mediaFolder()).filePath("music-1.m4a");
        QDir().mkpath(sim.mediaFolder());
        QFile(track).open(QIODevice::WriteOnly);
        sim.soundDecoder->add(track, SimSoundFileDecoder::steady(8000, 1.0));
        m.settings().setMusicTrack("music-1.m4a");
        m.applySettings();
    }
    QDateTime in(double seconds) const { return sim.clock->wallNow().addMSecs(qint64(seconds * 1000)); }
    void advance(double seconds) {
        sim.clock->advance(seconds);
        pump();
    }
    void start(double seconds, bool clearFirst = true) {
        m.startCountdown(in(seconds), clearFirst);
        pump();
    }
};

TEST(AppModelIdle, StartingOnAnIdleStageCountsDownAndArmsTheMusicAtOnce) {
    IdleRig r;
    r.m.settings().setCameraOn(true);
    r.m.settings().setSoloOn(true);
    r.start(90);
    EXPECT_FALSE(r.m.settings().soloOn());
    EXPECT_FALSE(r.m.settings().cameraOn());
    ASSERT_TRUE(r.m.countdownEnd());
    EXPECT_EQ(*r.m.countdownEnd(), r.in(90));
    EXPECT_EQ(r.view.countdownEnd(), r.m.countdownEnd());
    EXPECT_EQ(r.view.idleScreen().countdownLayer()->string(), "1:30");
    EXPECT_TRUE(r.m.musicArmed());
    EXPECT_TRUE(r.m.music().isPlaying);

    // The stage view's digits follow the wall clock's seconds.
    r.advance(1.5);
    EXPECT_EQ(r.view.idleScreen().countdownLayer()->string(), "1:29");

    // Starting again moves the end; only one countdown runs.
    r.start(30);
    EXPECT_EQ(*r.m.countdownEnd(), r.in(30));
}

TEST(AppModelIdle, AWindowOnStageIsTakenOffBeforeTheCountdownShows) {
    IdleRig r;
    r.showWindow();
    r.start(300);
    for (int i = 0; i < 20 && r.m.current(); ++i)
        r.advance(0.25);
    EXPECT_FALSE(r.m.current());
    ASSERT_TRUE(r.m.countdownEnd());
    EXPECT_FALSE(r.view.hasPicture());
    EXPECT_FALSE(r.view.idleScreen().countdownLayer()->isHidden());
}

TEST(AppModelIdle, AStartOvertakenByASourceGoingOnStageGivesUp) {
    IdleRig r;
    r.showWindow();
    const auto other = r.window(r.mail, "Inbox");
    r.m.startCountdown(r.in(300), true); // waits for the stage to clear
    spawn(r.m.show(r.source(other)), "show");
    for (int i = 0; i < 20; ++i)
        r.advance(0.25);
    ASSERT_TRUE(r.m.current());
    EXPECT_EQ(r.m.current()->title, "Inbox");
    EXPECT_FALSE(r.m.countdownEnd());
    EXPECT_FALSE(r.m.musicArmed());
}

TEST(AppModelIdle, AtZeroWithoutASceneTheIdleScreenSaysStartingNowAndTheMusicGoesOn) {
    IdleRig r;
    r.m.settings().setCountdownSceneID("5A0F3C7E-0000-4000-8000-000000000001"); // no such scene
    r.start(3);
    r.advance(3.1);
    ASSERT_TRUE(r.m.countdownEnd());
    EXPECT_EQ(r.view.idleScreen().idleTitleLayer()->string(), "Starting now");
    EXPECT_TRUE(r.view.idleScreen().countdownLayer()->isHidden());
    EXPECT_TRUE(r.m.musicArmed());
}

TEST(AppModelIdle, AtZeroTheChosenSavedSceneGoesOnStage) {
    IdleRig r;
    const auto w = r.showWindow();
    r.reload();
    r.m.saveScene("Go live");
    const QUuid id = r.m.scenes().scenes().front().id;
    r.m.settings().setCountdownSceneID(id.toString(QUuid::WithoutBraces));
    r.start(3);
    ASSERT_FALSE(r.m.current());
    r.advance(3.1);
    pump(20);
    r.advance(1);
    EXPECT_FALSE(r.m.countdownEnd());
    ASSERT_TRUE(r.m.current()) << r.m.errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(r.m.current()->id, r.source(w).id);
}

TEST(AppModelIdle, OneMoreMinute) {
    IdleRig r;
    r.m.addCountdownMinute(); // no countdown: nothing
    EXPECT_FALSE(r.m.countdownEnd());

    r.start(5);
    r.m.addCountdownMinute();
    pump();
    EXPECT_EQ(*r.m.countdownEnd(), r.in(65));

    r.advance(70); // finished
    r.m.addCountdownMinute();
    pump();
    EXPECT_EQ(*r.m.countdownEnd(), r.in(60));
    EXPECT_FALSE(r.view.idleScreen().countdownLayer()->isHidden());
}

TEST(AppModelIdle, StoppingDisarmsTheMusicOnlyWhenItCameWithTheCountdown) {
    for (const bool withCountdown : {true, false}) {
        IdleRig r;
        r.m.settings().setMusicWithCountdown(withCountdown);
        r.m.toggleMusic();
        r.start(60);
        r.m.stopCountdown();
        EXPECT_FALSE(r.m.countdownEnd());
        EXPECT_FALSE(r.view.countdownEnd());
        EXPECT_EQ(r.view.idleScreen().idleTitleLayer()->string(), r.m.settings().idleTitle());
        EXPECT_EQ(r.m.musicArmed(), !withCountdown) << withCountdown;
        EXPECT_EQ(r.m.music().isPlaying, !withCountdown) << withCountdown;
    }
}

TEST(AppModelIdle, PuttingASourceOnStageEndsTheCountdownAndTheMusic) {
    IdleRig r;
    r.start(120);
    ASSERT_TRUE(r.m.music().isPlaying);
    r.showWindow();
    EXPECT_FALSE(r.m.countdownEnd());
    EXPECT_FALSE(r.m.musicArmed());
    EXPECT_FALSE(r.m.music().isPlaying);
    EXPECT_TRUE(r.view.idleScreen().countdownLayer()->isHidden());
}

TEST(AppModelIdle, APreviewPlaysForThirtySecondsWhateverIsOnStage) {
    IdleRig r;
    r.showWindow();
    r.m.toggleMusicPreview();
    EXPECT_TRUE(r.m.musicPreviewing());
    EXPECT_TRUE(r.m.music().isPlaying);
    r.advance(29.9);
    EXPECT_TRUE(r.m.musicPreviewing());
    r.advance(0.2);
    EXPECT_FALSE(r.m.musicPreviewing());
    EXPECT_FALSE(r.m.music().isPlaying);

    // "Stop listening" ends it at once, and its limit with it.
    r.m.toggleMusicPreview();
    r.m.toggleMusicPreview();
    EXPECT_FALSE(r.m.musicPreviewing());
    EXPECT_FALSE(r.m.idleControl().previewLimited());
}

// Armed while no track can be played, the music waits for one: choosing a playable track starts it.
TEST(AppModelIdle, ArmedMusicStartsOnceAPlayableTrackIsChosen) {
    IdleRig r;
    r.m.settings().setMusicTrack("");
    r.m.applySettings();
    r.m.toggleMusic();
    EXPECT_TRUE(r.m.musicArmed());
    EXPECT_FALSE(r.m.music().isPlaying);

    r.m.settings().setMusicTrack("music-1.m4a");
    r.m.applySettings();
    r.queues.at("velantrix.music")->drain();
    pump();
    r.advance(3);
    EXPECT_TRUE(r.m.musicArmed());
    EXPECT_TRUE(r.m.music().isPlaying);
    const auto heard = r.sim.audioOutput->pull(256);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 8000 / 4);
}

// Chooses `path` in the hold music's open panel, as the presenter does, and lets the copy be made.
void chooseTrack(IdleRig& r, const QString& path) {
    spawn(r.m.idleMedia().chooseMusicTrack(), "choose music");
    QFileDialog* panel = nullptr;
    for (int i = 0; i < 50 && !panel; ++i) {
        pump(1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) panel = d;
    }
    ASSERT_TRUE(panel) << "no open panel";
    panel->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    QMetaObject::invokeMethod(panel, "accept");
    for (int i = 0; i < 5; ++i) {
        r.queues.at("velantrix.media")->drain();
        pump();
    }
}

// A good track takes back the line the refused one put up, but never a newer line.
TEST(AppModelIdle, AGoodTrackTakesBackTheRefusalOfTheTrackBefore) {
    const QString refused =
        "Velantrix can't play the sound in that file. Try an MP3, M4A, MP4, WAV or AIFF file.";
    const QString newer = "Velantrix couldn't play the music: The sound output went away.";
    for (const bool newerMeanwhile : {false, true}) {
        SCOPED_TRACE(newerMeanwhile ? "a newer line meanwhile" : "nothing newer");
        IdleRig r;
        QTemporaryDir picked;
        const auto file = [&](const QString& name, const QByteArray& content) {
            QFile f(QDir(picked.path()).filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write(content);
            return f.fileName();
        };
        r.sim.soundDecoder->addContent("sound", SimSoundFileDecoder::steady(1, 1.0));
        chooseTrack(r, file("silent.mp3", ""));
        EXPECT_EQ(r.m.errorMessage(), refused);
        if (newerMeanwhile) r.m.setErrorMessage(newer);
        chooseTrack(r, file("good.mp3", "sound"));
        EXPECT_TRUE(r.m.settings().musicTrack().startsWith("music-"))
            << r.m.settings().musicTrack().toStdString();
        EXPECT_EQ(r.m.errorMessage(), newerMeanwhile ? std::optional<QString>(newer) : std::nullopt);
    }
}

TEST(AppModelIdle, MusicThatBreaksWhilePlayingSwitchesItselfOffAndSaysWhy) {
    IdleRig r;
    r.m.toggleMusic();
    ASSERT_TRUE(r.m.musicArmed());
    r.m.music().onFailure("The sound output went away.");
    EXPECT_FALSE(r.m.musicArmed());
    EXPECT_FALSE(r.m.musicPreviewing());
    EXPECT_EQ(r.m.errorMessage(), "Velantrix couldn't play the music: The sound output went away.");
}

TEST(AppModelIdle, ABuiltInBackgroundVideoPlaysInTheStageViewOnlyWhileIdle) {
    IdleRig r;
    QDir().mkpath(r.sim.resourceFolder());
    const QString video = QDir(r.sim.resourceFolder()).filePath("Background-ember.mp4");
    QFile(video).open(QIODevice::WriteOnly);
    QImage green(64, 36, QImage::Format_RGB32);
    green.fill(Qt::green);
    r.sim.videoDecoder->setPicture(video, green);

    r.m.idleMedia().setBuiltinBackground("ember");
    r.m.applySettings();
    EXPECT_EQ(r.m.settings().idleBackgroundName(), "builtin:ember");
    EXPECT_EQ(r.m.idleControl().video().file(), video);
    EXPECT_EQ(r.sim.videoDecoder->paused(video), false);
    r.sim.videoDecoder->deliverFrames();
    pump();
    EXPECT_EQ(r.view.idleScreen().idleVideoLayer()->contents().pixelColor(0, 0), QColor(Qt::green));

    r.showWindow();
    EXPECT_EQ(r.sim.videoDecoder->paused(video), true);
}

} // namespace

// Applying the settings never decodes a picture on the main thread: the idle background reaches
// the stage view once the worker has read it.
TEST(AppModelIdle, AnIdleBackgroundPictureReachesTheStageFromTheWorker) {
    IdleRig r;
    QImage blue(64, 36, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QDir(r.sim.mediaFolder()).filePath("background-1.png")));
    r.m.settings().setIdleBackgroundName("background-1.png");
    r.m.applySettings();
    EXPECT_EQ(r.m.settings().imageDecodes(), 0);
    EXPECT_TRUE(r.view.settings().idleBackground.isNull());
    r.settlePictures();
    EXPECT_EQ(r.m.settings().imageDecodes(), 1);
    r.m.applySettings(); // as a started model does when the picture arrives
    ASSERT_FALSE(r.view.settings().idleBackground.isNull());
    EXPECT_EQ(r.view.settings().idleBackground.pixelColor(0, 0), QColor(Qt::blue));
}
