#include "recording/RecorderRig.h"
#include "recording/Take.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <sys/stat.h>

using namespace vx;
using namespace vx::test;

TEST(StageRecorder, StartsAPrivateMovieOfTheStageSize) {
    RecorderRig r;
    r.start(true, true, 24);
    const QString path = r.sim.movies->lastPath();
    const SimMovie m = r.live();
    EXPECT_EQ(m.format.size, QSize(1920, 1080));
    EXPECT_EQ(m.format.bitRate, 8294400);
    EXPECT_EQ(m.format.frameRate, 24);
    EXPECT_EQ(m.format.soundTracks, 2);
    EXPECT_EQ(r.sim.audioInput->openStreams(), 2);
    EXPECT_TRUE(QFileInfo(path).fileName().contains(
        QRegularExpression("^Velantrix-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.mov$")))
        << path.toStdString();
    // In a private folder of its own among the kept recordings, which a reboot doesn't empty.
    const QString take = QFileInfo(path).path();
    EXPECT_EQ(QFileInfo(take).path(), r.sim.paths->recordingsFolder());
    for (const QString& folder : {take, r.sim.paths->recordingsFolder()}) {
        struct stat st;
        ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder.toStdString();
    }
}

TEST(StageRecorder, RecordsInTheTemporaryFolderWhenTheKeptOneCannotBeHad) {
    RecorderRig r;
    QDir().mkpath(QFileInfo(r.sim.paths->recordingsFolder()).path());
    QFile blocker(r.sim.paths->recordingsFolder()); // a file where the folder should be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    r.start();
    const QString take = QFileInfo(r.sim.movies->lastPath()).path();
    EXPECT_EQ(QFileInfo(take).path(),
              QDir(r.temp.path()).filePath(QString("velantrix-recordings-%1").arg(geteuid())));
}

// The take's folder and journal stay locked, so no other copy of the program takes them over,
// until the presenter has saved the movie or thrown it away.
TEST(StageRecorder, TheTakeIsHeldUntilThePresenterDecides) {
    RecorderRig r;
    r.start();
    const QString take = QFileInfo(r.sim.movies->lastPath()).path();
    EXPECT_FALSE(Take::claim(take)) << "taken over while recording";
    r.frame();
    r.rec->markChapter("Slides");
    r.frame(2.0);
    auto stopped = r.stop();
    ASSERT_TRUE(stopped.movie && stopped.take);
    EXPECT_EQ(QFileInfo(*stopped.movie).path(), take); // the finished movie beside the live one
    EXPECT_FALSE(Take::claim(take)) << "taken over while the save panel waits";
    stopped.take.reset(); // the program ends before the presenter decides
    const auto found = Take::claim(take);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->marks().size(), 1u);
    EXPECT_EQ(found->marks()[0].title, "Slides");
    EXPECT_EQ(found->movies(), QStringList{*stopped.movie});
}

TEST(StageRecorder, SoundSourcesThatCannotOpenAreLeftOut) {
    struct Case {
        const char* what;
        QList<AudioDevice> microphones;
        QString chosen;
        bool failComputerSound;
        int tracks;
        QString feedMicrophone;
    };
    const Case cases[] = {
        {"a chosen microphone that is gone gives way to the default",
         {{"mic", "Mic"}},
         "usb",
         false,
         2,
         "mic"},
        {"the chosen one", {{"mic", "Mic"}, {"usb", "USB"}}, "usb", false, 2, "usb"},
        {"no microphone at all", {}, "", false, 1, ""},
        {"the computer's sound fails: picture only", {{"mic", "Mic"}}, "", true, 0, ""},
    };
    for (const Case& c : cases) {
        RecorderRig r;
        r.sim.audioInput->setMicrophones(c.microphones, c.microphones.isEmpty() ? "" : "mic");
        if (c.failComputerSound) {
            r.sim.audioInput->failNextOpen({AudioInputError::Code::NoServer, "gone"});
            r.start(false, true);
        } else {
            r.start(true, true, 30, c.chosen);
        }
        EXPECT_EQ(r.live().format.soundTracks, c.tracks) << c.what;
        if (c.feedMicrophone.isEmpty()) continue;
        r.frame();
        r.sim.audioInput->feedMicrophone(r.chunk(), c.feedMicrophone);
        r.serve();
        EXPECT_EQ(r.live().soundTimes[0].size(), 1u) << c.what;
    }
}

TEST(StageRecorder, FailedStartsSayWhyAndLeaveNothingOpen) {
    struct Case {
        const char* what;
        std::function<void(RecorderRig&)> arrange;
        QSizeF stage;
        QString description;
    };
    const Case cases[] = {
        {"no stage", [](RecorderRig&) {}, QSizeF(0, 0), "Couldn't find the stage window to record."},
        {"a refused microphone",
         [](RecorderRig& r) {
             r.sim.audioInput->failNextOpen({AudioInputError::Code::Denied, "no"});
         },
         QSizeF(640, 360), RecorderError::microphoneDenied().description()},
        {"an unwritable movie", [](RecorderRig& r) { r.sim.movies->failNextCreate("the disk is full"); },
         QSizeF(640, 360), "Couldn't start the recording: the disk is full"},
    };
    for (const Case& c : cases) {
        RecorderRig r;
        c.arrange(r);
        try {
            r.run(r.rec->start(c.stage, 1, true, {}, true, SoundChoice::all(), 30));
            ADD_FAILURE() << c.what << ": started";
        } catch (const RecorderError& e) {
            EXPECT_EQ(e.description(), c.description) << c.what;
        }
        EXPECT_EQ(r.sim.audioInput->openStreams(), 0) << c.what;
        r.rec->appendFrame(r.picture, r.sim.clock->now()); // not recording: ignored
        r.serve();
        EXPECT_TRUE(r.live().pictureTimes.empty()) << c.what;
    }
    EXPECT_TRUE(
        RecorderError::microphoneDenied().description().contains("switch off \"Record my microphone\""));
}

TEST(StageRecorder, TheMovieStartsWithTheFirstFrameAndKeepsTheFrameRate) {
    RecorderRig r;
    r.start(true, false, 30);
    r.sim.audioInput->feedMicrophone(r.chunk()); // before the first frame: dropped
    r.rec->markChapter("  Early\n");             // before the first frame: at 0
    r.serve();
    const double first = r.sim.clock->now() + 0.5;
    r.frame(0.5);
    for (int i = 0; i < 60; ++i)
        r.frame(1.0 / 60); // a 60 Hz stage for one second
    r.sim.audioInput->feedMicrophone(r.chunk());
    r.rec->markChapter("Later");
    r.rec->markChapter(" \t");
    r.serve();
    const SimMovie m = r.live();
    EXPECT_EQ(m.sessionStart, first);
    EXPECT_EQ(m.pictureTimes.front(), first);
    EXPECT_NEAR(double(m.pictureTimes.size()), 31, 1);
    EXPECT_EQ(m.soundTimes[0].size(), 1u);
    r.sim.clock->advance(1.0); // the last frame lasts until the stop
    const auto stopped = r.stop();
    ASSERT_TRUE(stopped.movie);
    const auto chapters = r.sim.movies->movie(*stopped.movie).chapters;
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0], (MovieChapter{0, 1.0, "Early"}));
    EXPECT_EQ(chapters[1].title, "Later");
    EXPECT_NEAR(chapters[1].start, 1.0, 0.01);
}

// Each frame takes the time of the 1/30 s slot it falls in, counted from the first frame: a tick's
// lag or earliness moves no frame, a second frame in a slot is dropped, and the next frame is due
// at the next slot.
TEST(StageRecorder, FramesLieOnTheTakesGrid) {
    RecorderRig r;
    r.start(false, false, 30);
    const double first = r.sim.clock->now();
    const auto slot = [first](double n) { return first + n / 30; };
    struct Tick {
        double slot, lag;
    };
    const Tick ticks[] = {{0, 0}, {1, 0.001}, {2, -0.0003}, {3, 0.025}, {3, 0.030}, {5, 0.002}, {6, 0.0}};
    for (const Tick& t : ticks) {
        r.sim.clock->advance(slot(t.slot) + t.lag - r.sim.clock->now());
        r.rec->appendFrame(r.picture, r.sim.clock->now());
        r.serve();
    }
    const std::vector<double> expected{slot(0), slot(1), slot(2), slot(3), slot(5), slot(6)};
    EXPECT_EQ(r.live().pictureTimes, expected);
    EXPECT_EQ(r.rec->nextFrameAt(), slot(7));
    r.sim.clock->advance(0.2); // nothing came for a while: the next slot from now
    EXPECT_EQ(r.rec->nextFrameAt(), slot(13));
}

TEST(StageRecorder, ABusyWriterDropsFramesInsteadOfHoldingTheStage) {
    RecorderRig r;
    r.start(false, false);
    r.frame();
    r.sim.movies->setPictureRoom(false);
    r.frame();
    r.frame();
    EXPECT_EQ(r.live().pictureTimes.size(), 1u);
    r.sim.movies->setPictureRoom(true);
    // Frames waiting for the recorder's queue are bounded too: one, each being a whole picture.
    for (int i = 0; i < 6; ++i) {
        r.sim.clock->advance(0.1);
        r.rec->appendFrame(r.picture, r.sim.clock->now());
    }
    r.serve();
    EXPECT_EQ(r.live().pictureTimes.size(), 2u);
}

TEST(StageRecorder, AWriterFailureIsReportedOnce) {
    RecorderRig r;
    QStringList failures;
    r.rec->onFailure = [&](const QString& m) { failures << m; };
    r.start();
    r.frame();
    r.sim.movies->breakWriting("the movie couldn't be written (No space left on device)");
    for (int i = 0; i < 5; ++i) {
        r.frame();
        r.sim.audioInput->feedMicrophone(r.chunk());
    }
    r.serve();
    EXPECT_EQ(failures, QStringList{"the movie couldn't be written (No space left on device)"});
    // What was written is kept and offered, and the presenter is told it is cut short.
    const auto stopped = r.stop();
    ASSERT_TRUE(stopped.movie);
    EXPECT_TRUE(QFile::exists(*stopped.movie));
    EXPECT_EQ(stopped.message,
              "The recording couldn't be finished: the movie couldn't be written (No space left "
              "on device).");
}

TEST(StageRecorder, StoppingOffersTheMovieToKeep) {
    struct Case {
        const char* what;
        bool voice, sound;
        std::vector<QString> marks;
        std::function<void(RecorderRig&)> arrange;
        bool rewritten;
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"one sound track, no chapters: the live movie itself", true, false, {}, {}, false, {}},
        {"chapters: finished", true, false, {"Slides"}, {}, true, {}},
        {"two sound tracks: finished", true, true, {}, {}, true, {}},
        {"a finishing pass that fails keeps the live movie and says so",
         true,
         true,
         {"Slides"},
         [](RecorderRig& r) { r.sim.movies->failNextRewrite("the disk is full"); },
         false,
         "The recording couldn't be finished: the disk is full."},
    };
    for (const Case& c : cases) {
        RecorderRig r;
        r.start(c.voice, c.sound);
        const QString live = r.sim.movies->lastPath();
        r.frame();
        for (const QString& m : c.marks)
            r.rec->markChapter(m);
        r.frame(2.0);
        if (c.arrange) c.arrange(r);
        const auto stopped = r.stop();
        ASSERT_TRUE(stopped.movie) << c.what;
        EXPECT_EQ(stopped.message, c.message) << c.what;
        EXPECT_TRUE(QFile::exists(*stopped.movie)) << c.what;
        EXPECT_EQ(*stopped.movie != live, c.rewritten) << c.what;
        EXPECT_EQ(QFile::exists(live), !c.rewritten) << c.what; // one movie is left, never two
        if (c.rewritten) EXPECT_EQ(r.sim.movies->movie(*stopped.movie).rewrittenFrom, live) << c.what;
        EXPECT_EQ(r.sim.audioInput->openStreams(), 0) << c.what;
    }
}

TEST(StageRecorder, NothingRecordedLeavesNoFileAndTheRecorderGoesOn) {
    RecorderRig r;
    r.start();
    const QString live = r.sim.movies->lastPath();
    const auto stopped = r.stop();
    EXPECT_FALSE(stopped.movie);
    EXPECT_FALSE(stopped.message);
    EXPECT_FALSE(QFile::exists(live));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(live).path())) << "the take's folder stays";
    r.rec->appendFrame(r.picture, r.sim.clock->now() + 1); // stopped: ignored
    r.serve();
    EXPECT_TRUE(r.live().pictureTimes.empty());

    r.start(); // the next recording
    r.frame();
    EXPECT_EQ(r.live().pictureTimes.size(), 1u);
    EXPECT_TRUE(r.stop().movie);
}

TEST(StageRecorder, ListsTheMicrophones) {
    RecorderRig r;
    EXPECT_EQ(r.run(r.rec->availableMicrophones()),
              (QList<AudioDevice>{{"mic", "Microphone"}, {"usb", "USB"}}));
}
