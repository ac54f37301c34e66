#include "core/RecordingRig.h"

#include "../captions/CaptionsRig.h"

#include "captions/LiveCaptioner.h"
#include "recording/InterruptedTakes.h"
#include "recording/Take.h"
#include "stage/StageView.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vx::test {

namespace {

// A recording rig whose model also captions the presenter, with settings applied as the model
// applies them and the captions queue run on demand.
struct CaptionedRig : RecordingRig {
    CaptionedRig() {
        sim.audioInput->setMicrophones({{"mic-1", "Desk microphone"}}, "mic-1");
        model->settings().setKeepTranscript(false);
    }
    void hear() {
        for (int i = 0; i < 5; ++i) {
            queues.at("velantrix.captions")->drain();
            pump(1);
        }
    }
    void captions(bool on) {
        model->settings().setLiveCaptionsOn(on);
        model->applySettings();
        hear();
    }
    // Words begin in the hearing under way.
    void beginSaying(const QString& text) {
        sim.speech->lastTask()->deliver({text, false, std::nullopt});
        hear();
    }
    // The hearing under way ends with these words.
    void say(const QString& text) {
        sim.speech->lastTask()->deliver({text, true, std::nullopt});
        hear();
    }
    QString written(const QString& name) const {
        QFile file(target(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

// The takes still kept, awaiting the presenter's word.
QStringList takesLeft(const RecordingRig& rig) {
    return QDir(rig.sim.paths->recordingsFolder()).entryList({"take-*"}, QDir::Dirs);
}

// A take an earlier run left recording when it ended.
void leaveTake(RecordingRig& rig, const QDateTime& began, bool readable = true) {
    const auto take = Take::begin(rig.sim.paths->recordingsFolder(), began);
    const auto writer = rig.sim.movies->createWriter(take->liveMovie(), {{1280, 720}, 30, 1, 1});
    writer->startSession(0);
    writer->appendPicture({}, 0);
    writer->appendPicture({}, 5);
    take->mark({0, "Slides"});
    if (!readable) rig.sim.movies->damage(take->liveMovie());
}

} // namespace

TEST(Recording, StartsOnceFromTheStageAndMarksTheFirstChapter) {
    struct Case {
        bool chapters;
        bool onStage;
        std::vector<QString> titles;
    };
    for (const Case& c :
         std::vector<Case>{{true, false, {"Idle screen"}}, {true, true, {"Doc"}}, {false, true, {}}}) {
        SCOPED_TRACE(testing::Message() << c.chapters << c.onStage);
        RecordingRig rig;
        AppModel& m = *rig.model;
        m.settings().setRecordChapters(c.chapters);
        m.settings().setFrameRate(60);
        if (c.onStage) rig.showWindow();
        m.setErrorMessage(QString("an earlier line"));

        // A second press while the first start is under way is ignored.
        m.toggleRecording();
        EXPECT_TRUE(m.recordingBusy());
        m.toggleRecording();
        rig.serve();
        EXPECT_TRUE(m.isRecording());
        EXPECT_FALSE(m.recordingBusy());
        EXPECT_FALSE(m.errorMessage());
        EXPECT_EQ(rig.sim.movies->movie(rig.sim.movies->lastPath()).format.frameRate, 30);

        rig.record(2);
        const SimMovie live = rig.sim.movies->movie(rig.sim.movies->lastPath());
        EXPECT_GE(live.pictureTimes.size(), 50u) << "the composed stage reaches the recorder";
        rig.sim.filePanels->locations = {rig.target("take.mov")};
        rig.stop();
        std::vector<QString> titles;
        for (const auto& ch : rig.chapters())
            titles.push_back(ch.second);
        EXPECT_EQ(titles, c.titles);
        EXPECT_TRUE(QFile::exists(rig.target("take.mov")));
    }
}

// The start is done long before a quick second press: only the time since the press that started
// the take keeps that press from ending it.
TEST(Recording, ASecondPressRightAfterTheStartingOneIsIgnored) {
    RecordingRig rig;
    AppModel& m = *rig.model;
    const auto press = [&](double after) {
        rig.sim.clock->advance(after);
        m.toggleRecording();
        rig.serve();
    };
    press(0);
    ASSERT_TRUE(m.isRecording());
    ASSERT_FALSE(m.recordingBusy());
    press(0.12);
    EXPECT_TRUE(m.isRecording());
    EXPECT_TRUE(rig.sim.filePanels->panels.empty()) << "the save panel came up";

    rig.sim.filePanels->locations = {rig.target("take.mov")};
    press(RecordingControl::kRepressGuard);
    EXPECT_FALSE(m.isRecording());
    EXPECT_EQ(rig.sim.filePanels->panels.size(), 1u);
    EXPECT_TRUE(QFile::exists(rig.target("take.mov")));
}

// The frame timer fires late, now and then a little early, as a real one does: a 30-frame take
// still has a frame in every 1/30 s from its first, for as long as it runs.
TEST(Recording, TheTakeKeepsItsFrameRateWhileTheFrameTimerLags) {
    RecordingRig rig;
    const double lags[] = {0.001, 0.001, 0.001, -0.0004, 0.0, 0.012, 0.025, 0.001};
    rig.start();
    const double begin = rig.sim.clock->now();
    for (int i = 0; i < 16 * 30; ++i) {
        rig.sim.clock->setTimerLag(lags[i % std::size(lags)]);
        // The recorder's queue takes each frame at once, as its thread does.
        for (int step = 0; step < 10; ++step) {
            rig.sim.clock->advance(1.0 / 300);
            rig.model->recorder().queue().drain();
        }
    }
    rig.serve();
    const std::vector<double> times = rig.sim.movies->movie(rig.sim.movies->lastPath()).pictureTimes;
    ASSERT_FALSE(times.empty());
    EXPECT_EQ(times.front(), begin);
    EXPECT_NEAR(double(times.size()), 16 * 30, 1);
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_NEAR(times[i] - times[i - 1], 1.0 / 30, 1e-9) << "frame " << i << " at " << times[i] - begin;
    rig.sim.filePanels->locations = {rig.target("take.mov")};
    rig.stop();
}

TEST(Recording, TheStageWindowStillComposesItsOwnPictures) {
    RecordingRig rig;
    rig.start();
    rig.record(0.5);
    rig.view.setSize(QSizeF(1280, 700)); // the stage changed: the window's next paint shows it
    rig.record(0.5);
    EXPECT_TRUE(rig.view.compositor().needsFrame());
    rig.sim.filePanels->locations = {rig.target("take.mov")};
    rig.stop();
}

TEST(Recording, NoStageOrAFailedStartLeavesTheModelIdle) {
    ModelRig bare; // no stage view yet
    await(bare.model->startStageRecording());
    EXPECT_FALSE(bare.model->isRecording());
    EXPECT_FALSE(bare.model->recordingBusy());

    RecordingRig rig;
    rig.model->settings().setRecordVoice(true);
    rig.sim.audioInput->failNextOpen({AudioInputError::Code::Denied, "refused"});
    rig.start();
    EXPECT_FALSE(rig.model->isRecording());
    EXPECT_FALSE(rig.model->recordingBusy());
    EXPECT_EQ(rig.model->errorMessage(), RecorderError::microphoneDenied().description());
}

// A take that records no sound because no sound server answered says so; a missing microphone
// is left out without a word.
TEST(Recording, ATakeTheSoundServerLeftSilentSaysSo) {
    struct Case {
        const char* what;
        AudioInputError failure;
        std::optional<QString> line;
    };
    const Case cases[] = {
        {"no sound server", noSoundServer(), "This recording has no sound: " + noSoundServer().description()},
        {"no microphone", {AudioInputError::Code::NoDevice, "no microphone"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRig rig;
        rig.model->settings().setRecordVoice(true);
        rig.model->setErrorMessage(QString("an earlier line"));
        rig.sim.audioInput->failNextOpen(c.failure);
        rig.start();
        EXPECT_TRUE(rig.model->isRecording());
        EXPECT_EQ(rig.model->errorMessage(), c.line);
        rig.record(1);
        rig.sim.filePanels->locations = {rig.target("take.mov")};
        rig.stop();
        EXPECT_TRUE(QFile::exists(rig.target("take.mov")));
    }
}

TEST(Recording, SavingPlacesTheMovieAndItsSubtitlesAndShowsThem) {
    CaptionedRig rig;
    AppModel& m = *rig.model;
    rig.captions(true);
    rig.start();
    rig.beginSaying("Hello");
    rig.record(2);
    rig.say("Hello there");
    rig.record(3);
    rig.sim.filePanels->locations = {rig.target("talk.mov")};
    const QString live = rig.sim.movies->lastPath();
    rig.stop();

    ASSERT_EQ(rig.sim.filePanels->panels.size(), 1u);
    const SavePanelRequest& panel = rig.sim.filePanels->panels[0];
    EXPECT_EQ(panel.title, "Save the recording");
    EXPECT_EQ(panel.folder, rig.saved.path());
    EXPECT_EQ(panel.proposedName, RecordingControl::proposedName(rig.sim.clock->wallNow()));
    EXPECT_EQ(panel.extension, "mov");
    EXPECT_TRUE(QFile::exists(rig.target("talk.mov")));
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFile::exists(rig.sim.movies->lastFinished()));
    EXPECT_EQ(rig.written("talk.srt"),
              LiveCaptioner::srtTranscript({{0.0, "Hello there", CaptionSpeaker::presenter, 2.0}}, 5.0));
    ASSERT_EQ(rig.sim.filePanels->revealed.size(), 1u);
    EXPECT_EQ(rig.sim.filePanels->revealed[0], (QStringList{rig.target("talk.mov"), rig.target("talk.srt")}));
    EXPECT_FALSE(m.isRecording());
    EXPECT_FALSE(m.recordingBusy());
    EXPECT_TRUE(takesLeft(rig).isEmpty());

    // Without captions: no subtitles, only the movie is shown; saving over a movie replaces it.
    rig.captions(false);
    rig.start();
    rig.record(1);
    rig.sim.filePanels->locations = {rig.target("talk.mov")};
    QFile::remove(rig.target("talk.srt"));
    rig.stop();
    EXPECT_FALSE(QFile::exists(rig.target("talk.srt")));
    EXPECT_EQ(rig.sim.filePanels->revealed.back(), QStringList{rig.target("talk.mov")});
}

// A quit ends captions and the recording at the same moment, so the movie's subtitles and the
// transcript both hold the last words; the movie's panel comes first, then the transcript's.
TEST(Recording, AQuitOffersTheMovieThenTheTranscript) {
    CaptionedRig rig;
    rig.model->settings().setKeepTranscript(true);
    std::vector<CaptionLine> offered;
    std::size_t panelsBeforeOffer = 0;
    rig.model->captionControl().offerTranscript = [&](std::vector<CaptionLine> lines, QDateTime) {
        offered = std::move(lines);
        panelsBeforeOffer = rig.sim.filePanels->panels.size();
        return []() -> QCoro::Task<> { co_return; }();
    };
    rig.captions(true);
    rig.start();
    rig.beginSaying("Goodbye");
    rig.record(2);
    rig.say("Goodbye everyone");
    rig.sim.filePanels->locations = {rig.target("talk.mov")};
    rig.run(rig.model->finishBeforeQuit());

    EXPECT_FALSE(rig.model->isRecording());
    EXPECT_FALSE(rig.model->captionsRunning());
    ASSERT_EQ(rig.sim.filePanels->panels.size(), 1u);
    EXPECT_EQ(panelsBeforeOffer, 1u);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].text, "Goodbye everyone");
    EXPECT_EQ(rig.written("talk.srt"),
              LiveCaptioner::srtTranscript({{0.0, "Goodbye everyone", CaptionSpeaker::presenter, 2.0}}, 2.0));
}

TEST(Recording, TheMovieIsKeptUntilSavedOrThrownAway) {
    RecordingRig rig;
    auto& panels = *rig.sim.filePanels;
    rig.start();
    rig.record(1);
    // Cancelled, "Save It": the panel comes back with a fresh name; a closed question also asks
    // again; a place that refuses the movie says so and asks again.
    panels.locations = {std::nullopt, std::nullopt, rig.target("missing/x.mov"), rig.target("kept.mov")};
    panels.answers = {0, std::nullopt};
    rig.stop();
    ASSERT_EQ(panels.panels.size(), 4u);
    ASSERT_EQ(panels.alerts.size(), 2u);
    EXPECT_EQ(panels.alerts[0].message, "Throw this recording away?");
    EXPECT_EQ(panels.alerts[0].informative, "It hasn't been saved anywhere yet.");
    EXPECT_EQ(panels.alerts[0].buttons, (QStringList{"Save It", "Throw Away"}));
    EXPECT_TRUE(QFile::exists(rig.target("kept.mov")));

    // "Throw Away" removes the temporary movie.
    rig.start();
    rig.record(1);
    panels.locations = {std::nullopt};
    panels.answers = {1};
    rig.stop();
    EXPECT_FALSE(QFile::exists(rig.sim.movies->lastFinished()));
    EXPECT_EQ(QDir(rig.saved.path()).entryList(QDir::Files), QStringList{"kept.mov"});
    EXPECT_TRUE(takesLeft(rig).isEmpty());
}

// The failure line stays while the presenter picks another place; the save there takes it back,
// unless something newer was said meanwhile.
TEST(Recording, ASaveElsewhereTakesBackOnlyItsOwnFailureLine) {
    struct Case {
        const char* what;
        std::optional<QString> saidMeanwhile;
        std::optional<QString> left;
    };
    const Case cases[] = {
        {"nothing newer", std::nullopt, std::nullopt},
        {"a newer line", QString("Live captions stopped: The microphone is gone."),
         QString("Live captions stopped: The microphone is gone.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingRig rig;
        auto& panels = *rig.sim.filePanels;
        std::vector<std::optional<QString>> shown;
        panels.onShow = [&] {
            shown.push_back(rig.model->errorMessage());
            if (shown.size() == 2 && c.saidMeanwhile) rig.model->setErrorMessage(c.saidMeanwhile);
        };
        rig.start();
        rig.record(1);
        panels.locations = {rig.target("missing/x.mov"), rig.target("kept.mov")};
        rig.stop();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].value_or("").startsWith("Couldn't save the recording there: "))
            << shown[1].value_or("").toStdString();
        EXPECT_TRUE(QFile::exists(rig.target("kept.mov")));
        EXPECT_EQ(rig.model->errorMessage(), c.left);
    }
}

TEST(Recording, RecordingsAnEarlierRunLeftAreOfferedOneAfterTheOther) {
    RecordingRig rig;
    auto& panels = *rig.sim.filePanels;
    const QDateTime first(QDate(2025, 3, 14), QTime(9, 5, 30)), second = first.addSecs(3600);
    leaveTake(rig, second);
    leaveTake(rig, first);
    leaveTake(rig, first.addSecs(60), false);
    panels.locations = {rig.target("first.mov"), std::nullopt};
    panels.answers = {1}; // the second is thrown away
    rig.run(rig.control.offerInterrupted());

    ASSERT_EQ(panels.panels.size(), 2u);
    ASSERT_EQ(panels.alerts.size(), 1u);
    for (const SavePanelRequest& panel : panels.panels) {
        EXPECT_EQ(panel.title, "Save the recording");
        EXPECT_EQ(panel.message, "This recording was left unsaved when Velantrix last stopped.");
    }
    // Oldest first, each named after its own time.
    EXPECT_EQ(panels.panels[0].proposedName, RecordingControl::proposedName(first));
    EXPECT_EQ(panels.panels[1].proposedName, RecordingControl::proposedName(second));
    EXPECT_EQ(panels.alerts[0].message, "Throw this recording away?");
    EXPECT_EQ(rig.sim.movies->movie(rig.sim.movies->lastFinished()).chapters.size(), 1u);
    EXPECT_TRUE(QFile::exists(rig.target("first.mov")));
    EXPECT_EQ(QDir(rig.saved.path()).entryList(QDir::Files), QStringList{"first.mov"});
    EXPECT_TRUE(takesLeft(rig).isEmpty());
    // The unreadable one is kept aside, and the presenter told where.
    const QString aside = InterruptedTakes::asideFolder(rig.sim.paths->recordingsFolder());
    EXPECT_EQ(QDir(aside).entryList({"take-*"}, QDir::Dirs).size(), 1);
    EXPECT_EQ(rig.model->errorMessage(),
              QString("An interrupted recording couldn't be read. It was kept in “%1”.").arg(aside));

    leaveTake(rig, second.addSecs(60)); // once a run: a later one waits for the next launch
    rig.run(rig.control.offerInterrupted());
    EXPECT_EQ(panels.panels.size(), 2u);
}

TEST(Recording, AQuitLeavesEarlierRecordingsForTheNextLaunch) {
    RecordingRig rig;
    leaveTake(rig, QDateTime(QDate(2025, 3, 14), QTime(9, 5, 30)));
    spawn(rig.control.offerInterrupted(), "offer");
    await(rig.control.finish(), [&] {
        rig.sim.clock->advance(0.1);
        rig.serve();
    });
    rig.serve(); // the takes are found after the quit began
    EXPECT_TRUE(rig.sim.filePanels->panels.empty());
    EXPECT_EQ(takesLeft(rig).size(), 1);
}

TEST(Recording, SubtitlesNeverReplaceAFileTheyDidNotWrite) {
    CaptionedRig rig;
    auto& panels = *rig.sim.filePanels;
    rig.captions(true);
    QFile other(rig.target("talk.srt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
    other.close();

    rig.start();
    rig.record(2);
    rig.say("Hello there");
    panels.locations = {rig.target("talk.mov"), std::nullopt}; // the captions panel is cancelled
    rig.stop();
    ASSERT_EQ(panels.panels.size(), 2u);
    EXPECT_EQ(panels.panels[1].title, "Save the matching captions");
    EXPECT_EQ(panels.panels[1].message, "Subtitles (.srt) timed to this recording.");
    EXPECT_EQ(panels.panels[1].proposedName, "talk.srt");
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "someone else's");
    other.close();
    EXPECT_EQ(panels.revealed.back(), QStringList{rig.target("talk.mov")});

    // Chosen elsewhere: written there; a place that refuses them says so.
    for (const QString& name : {QString("elsewhere.srt"), QString("missing/x.srt")}) {
        rig.start();
        rig.record(2);
        rig.say("Hello there");
        panels.locations = {rig.target("talk.mov"), rig.target(name)};
        rig.stop();
    }
    EXPECT_TRUE(QFile::exists(rig.target("elsewhere.srt")));
    EXPECT_TRUE(rig.model->errorMessage()->startsWith("Couldn't save the captions there: "));
}

TEST(Recording, CaptionsReachOnlyTheirOwnRecordingsSubtitles) {
    CaptionedRig rig;
    AppModel& m = *rig.model;
    auto& panels = *rig.sim.filePanels;
    rig.captions(true); // 0 s on the captions' clock
    rig.sim.clock->advance(1);
    rig.say("Before we start");
    rig.beginSaying("Welcome");
    rig.sim.clock->advance(1);
    rig.start(); // at 2 s: the recording's 0 s
    rig.record(1);
    rig.say("Welcome everyone"); // heard from 1 s to 3 s: up to the recording's 1 s
    rig.record(1);
    rig.captions(false); // the lines so far stay with the recording
    rig.record(1);
    rig.captions(true); // a new session at 5 s
    rig.beginSaying("Next");
    rig.record(2);
    rig.say("Next slide please"); // heard from 5 s to 7 s: the recording's 3 s to 5 s
    rig.record(1);

    panels.locations = {rig.target("first.mov")};
    const auto stopping = launch(m.stopStageRecording());
    pump(2); // the recorder is still finishing the movie
    ASSERT_TRUE(m.isRecording());
    ASSERT_TRUE(m.recordingBusy());
    rig.captions(false); // too late for this recording, and not for the next one either
    for (int i = 0; i < 3 && !stopping->done; ++i)
        rig.serve();
    ASSERT_TRUE(stopping->done);
    EXPECT_EQ(rig.written("first.srt"),
              LiveCaptioner::srtTranscript({{0.0, "Welcome everyone", CaptionSpeaker::presenter, 1.0},
                                            {3.0, "Next slide please", CaptionSpeaker::presenter, 5.0}},
                                           6.0));

    // Recorded with captions off: no subtitles, and only the movie is shown.
    rig.start();
    rig.record(2);
    panels.locations = {rig.target("second.mov")};
    rig.stop();
    EXPECT_TRUE(QFile::exists(rig.target("second.mov")));
    EXPECT_FALSE(QFile::exists(rig.target("second.srt")));
    EXPECT_EQ(panels.revealed.back(), QStringList{rig.target("second.mov")});
}

TEST(Recording, StoppingReportsWhatBecameOfTheMovie) {
    // Nothing recorded: the stage went away before a picture came.
    {
        RecordingRig rig;
        spawn(rig.control.start(), "start");
        rig.model->attachStageView(nullptr);
        rig.record(1);
        ASSERT_TRUE(rig.model->isRecording());
        rig.stop();
        EXPECT_EQ(rig.model->errorMessage(), "Nothing was recorded.");
        EXPECT_TRUE(rig.sim.filePanels->panels.empty());
    }
    // A recorder failure stops the recording with its reason and still offers the movie; a second
    // stop meanwhile does nothing.
    {
        RecordingRig rig;
        rig.start();
        rig.record(1);
        rig.sim.filePanels->locations = {rig.target("broken.mov")};
        rig.control.recorderFailed("the disk is full");
        rig.model->toggleRecording();
        rig.record(1);
        EXPECT_FALSE(rig.model->isRecording());
        EXPECT_EQ(rig.model->errorMessage(), "The recording stopped: the disk is full");
        EXPECT_TRUE(QFile::exists(rig.target("broken.mov")));
    }
    // A finishing pass that fails says so and still offers the unfinished movie.
    {
        RecordingRig rig;
        rig.start();
        rig.record(1);
        rig.sim.movies->failNextRewrite("no room");
        rig.sim.filePanels->locations = {rig.target("unfinished.mov")};
        rig.stop();
        EXPECT_TRUE(rig.model->errorMessage()->startsWith("The recording couldn't be finished: no room"));
        EXPECT_TRUE(QFile::exists(rig.target("unfinished.mov")));
    }
}

TEST(Recording, ChaptersAndSoundFollowTheStage) {
    RecordingRig rig;
    AppModel& m = *rig.model;
    m.settings().setRecordSound(true);
    m.settings().setSoundStageOnly(true);
    const auto w = rig.window(rig.editor, "Doc");
    m.setCurrent(rig.source(w));
    rig.start();
    const auto sound = [&] {
        rig.serve();
        return rig.sim.audioInput->computerSoundChoices().back();
    };
    EXPECT_EQ(sound(), (ComputerSound{ComputerSound::Kind::application, rig.editor.pid}));
    rig.record(1);
    m.setCurrent(rig.source(w)); // the same title: no chapter
    m.setCurrent(std::nullopt);
    EXPECT_EQ(sound(), (ComputerSound{ComputerSound::Kind::application, std::nullopt})); // idle: none
    rig.record(1);
    m.skipNextSourceChapter();
    m.setCurrent(StageSource::fromDisplay(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, {}}, 0));
    EXPECT_EQ(sound(), ComputerSound{}); // a display: everything
    rig.record(1);
    m.setCurrent(std::nullopt); // the skip was used up
    rig.record(1);

    rig.sim.filePanels->locations = {rig.target("chapters.mov")};
    rig.stop();
    EXPECT_EQ(rig.chapters(), (std::vector<std::pair<double, QString>>{{0, "Doc"}, {1, "Idle screen"}}));
}

// A change of source is told by the source, not by its title. The finished movie folds
// neighbouring chapters of one title, so two windows titled alike show there through the scene's
// skip: the change that brings the scene's window uses it up.
TEST(Recording, AChapterFollowsTheSourceNotItsTitle) {
    using Chapters = std::vector<std::pair<double, QString>>;
    struct Case {
        const char* change;
        bool sceneMarked; // a scene marked its own chapter for this change
        // What goes on stage after `first`, a window titled "bash"; nothing goes on stage next.
        std::function<std::optional<StageSource>(RecordingRig&, std::uint32_t first)> next;
        Chapters chapters;
    };
    const std::vector<Case> cases{
        {"a scene brings another window with the same title",
         true,
         [](RecordingRig& rig, std::uint32_t) { return rig.source(rig.window(rig.editor, "bash")); },
         {{0, "bash"}, {2, "Idle screen"}}},
        {"the same window, retitled",
         false,
         [](RecordingRig& rig, std::uint32_t first) {
             rig.sim.desktop->setTitle(first, "make");
             return rig.source(first);
         },
         {{0, "bash"}, {2, "Idle screen"}}},
        {"nothing",
         false,
         [](RecordingRig&, std::uint32_t) { return std::nullopt; },
         {{0, "bash"}, {1, "Idle screen"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        RecordingRig rig;
        AppModel& m = *rig.model;
        const auto first = rig.window(rig.editor, "bash");
        m.setCurrent(rig.source(first));
        rig.start();
        rig.record(1);
        if (c.sceneMarked) m.skipNextSourceChapter();
        m.setCurrent(c.next(rig, first));
        rig.record(1);
        m.setCurrent(std::nullopt);
        rig.record(1);
        rig.sim.filePanels->locations = {rig.target("take.mov")};
        rig.stop();
        EXPECT_EQ(rig.chapters(), c.chapters);
    }
}

TEST(Recording, QuittingWaitsForTheMovieToBeSaved) {
    RecordingRig rig;
    rig.start();
    rig.record(1);
    rig.sim.filePanels->locations = {rig.target("last.mov")};
    rig.run(rig.control.finish());
    EXPECT_FALSE(rig.model->isRecording());
    EXPECT_TRUE(QFile::exists(rig.target("last.mov")));
    rig.run(rig.control.finish()); // nothing running: returns at once

    // Quitting while a start is under way: the recording that starts is stopped and saved too.
    rig.model->toggleRecording();
    ASSERT_TRUE(rig.model->recordingBusy());
    rig.sim.filePanels->locations = {rig.target("started.mov")};
    await(rig.control.finish(), [&] {
        rig.sim.clock->advance(0.1);
        rig.serve();
    });
    EXPECT_FALSE(rig.model->isRecording());
    EXPECT_TRUE(QFile::exists(rig.target("started.mov")));
}

} // namespace vx::test
