// Takes that an earlier run left unsaved: found, brought to safety and finished as a stop would.
#include "recording/InterruptedTakes.h"
#include "recording/RecorderRig.h"
#include "recording/Take.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <sys/file.h>

using namespace vx;
using namespace vx::test;

namespace {

InterruptedTakes interruptedOf(RecorderRig& r) {
    return InterruptedTakes(r.sim.movies, r.rec->takeFolders());
}

QStringList takeFolders(const QString& folder) {
    return QDir(folder).entryList({"take-*"}, QDir::Dirs);
}


} // namespace

TEST(InterruptedTakes, EachIsFinishedAsAStopWouldOrKeptAside) {
    struct Case {
        const char* what;
        std::function<void(RecorderRig&)> leave; // what the earlier run did before it ended
        bool offered;
        bool rewritten;             // the offered movie was made by the finishing pass now
        std::vector<QString> marks; // the chapters the finished movie got
        bool keptAside;
    };
    const auto recordWithMarks = [](RecorderRig& r) {
        r.start(true, false);
        r.frame();
        r.rec->markChapter("Slides");
        r.frame(2.0);
        r.rec->markChapter("Über die Brücke, 100%");
        r.frame(2.0);
    };
    const Case cases[] = {
        {"cut off while recording: finished with the marks of its journal",
         recordWithMarks,
         true,
         true,
         {"Slides", "Über die Brücke, 100%"},
         false},
        {"cut off while the save panel waited: the finished movie itself",
         [&](RecorderRig& r) {
             recordWithMarks(r);
             auto stopped = r.stop(); // the take dies with the program, unsaved
         },
         true,
         false,
         {},
         false},
        {"cut off before the first frame: nothing to offer",
         [](RecorderRig& r) { r.start(); },
         false,
         false,
         {},
         false},
        {"a movie that can't be read: kept aside",
         [](RecorderRig& r) {
             r.start();
             r.frame();
             r.sim.movies->damage(r.sim.movies->lastPath());
         },
         false,
         false,
         {},
         true},
    };
    for (const Case& c : cases) {
        RecorderRig r;
        c.leave(r);
        const QString live = r.sim.movies->lastPath();
        const QString folder = QFileInfo(live).path();
        r.crash();
        const QString finishedBefore = r.sim.movies->lastFinished();
        InterruptedTakes interrupted = interruptedOf(r);
        const auto takes = interrupted.claim();
        ASSERT_EQ(takes.size(), 1u) << c.what;
        const InterruptedTakes::Recovered found = interrupted.finish(*takes[0]);
        EXPECT_EQ(r.sim.movies->lastFinished() != finishedBefore, c.rewritten) << c.what;
        ASSERT_EQ(found.movie.has_value(), c.offered) << c.what;
        EXPECT_FALSE(found.message) << c.what;
        EXPECT_EQ(found.asideIn.has_value(), c.keptAside) << c.what;
        if (c.offered) {
            EXPECT_TRUE(QFile::exists(*found.movie)) << c.what;
            EXPECT_EQ(QFileInfo(*found.movie).path(), folder) << c.what;
            const SimMovie m = r.sim.movies->movie(*found.movie);
            EXPECT_EQ(*found.movie, r.sim.movies->lastFinished()) << c.what;
            if (c.rewritten) {
                EXPECT_EQ(m.rewrittenFrom, live) << c.what;
                EXPECT_TRUE(r.sim.movies->movie(live).cutToWholeFragments) << c.what;
                EXPECT_FALSE(QFile::exists(live)) << c.what;
                std::vector<QString> titles;
                for (const MovieChapter& ch : m.chapters)
                    titles.push_back(QString::fromUtf8(ch.title));
                EXPECT_EQ(titles, c.marks) << c.what;
            }
        } else if (c.keptAside) {
            const QString aside = QDir(found.asideIn.value_or("")).filePath(QFileInfo(folder).fileName());
            EXPECT_EQ(*found.asideIn, InterruptedTakes::asideFolder(r.sim.paths->recordingsFolder()));
            EXPECT_TRUE(QFile::exists(QDir(aside).filePath(QFileInfo(live).fileName()))) << c.what;
        }
        if (!c.offered) EXPECT_FALSE(QFileInfo::exists(folder)) << c.what;
        // Nothing is found twice: offered takes are held, the others are gone.
        EXPECT_TRUE(interrupted.claim().empty()) << c.what;
    }
}

TEST(InterruptedTakes, TakesAnotherCopyHasAreLeftAloneTheRestComeOldestFirst) {
    RecorderRig r;
    const QString kept = r.sim.paths->recordingsFolder();
    std::vector<QString> folders;
    for (int i = 0; i < 2; ++i) { // two runs that ended while recording
        r.sim.clock->advance(60);
        r.start();
        r.frame();
        folders.push_back(QFileInfo(r.sim.movies->lastPath()).path());
        r.crash();
    }
    const auto running = Take::begin(kept, r.sim.clock->wallNow().addDays(-1)); // held by a running copy
    InterruptedTakes interrupted = interruptedOf(r);
    const auto takes = interrupted.claim();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[0]->folder(), folders[0]);
    EXPECT_EQ(takes[1]->folder(), folders[1]);
    EXPECT_LT(takes[0]->started(), takes[1]->started());
    EXPECT_EQ(takeFolders(kept).size(), 3);
}

TEST(InterruptedTakes, WhatTheTemporaryFolderHoldsMovesToTheKeptFolder) {
    // The temporary folder on a file system of its own, as a memory file system would be.
    QTemporaryDir shm(QDir("/dev/shm").exists() ? "/dev/shm/velantrix-test-XXXXXX" : QString());
    for (const QString& root : {QString(), shm.path()}) {
        RecorderRig r;
        if (!root.isEmpty()) r.rec = std::make_unique<StageRecorder>(r.sim.platform(), root);
        const StageRecorder::TakeFolders folders = r.rec->takeFolders();
        // A take recorded while the kept folder couldn't be had...
        QDir().mkpath(QFileInfo(folders.kept).path());
        put(folders.kept, "in the way");
        r.start();
        r.frame();
        r.rec->markChapter("Slides");
        r.serve();
        const QString temporary = QFileInfo(QFileInfo(r.sim.movies->lastPath()).path()).path();
        r.rec.reset();
        Take::claim(QFileInfo(r.sim.movies->lastPath()).path())->keepSubtitles("1\nHello\n");
        QFile::remove(folders.kept);
        // ...and a movie on its own, as older versions left them.
        const QString older = QDir(temporary).filePath("Velantrix-0A0B.mov");
        put(older, "older movie");

        InterruptedTakes interrupted(r.sim.movies, folders);
        const auto takes = interrupted.claim();
        ASSERT_EQ(takes.size(), 2u) << root.toStdString();
        for (const auto& take : takes) {
            EXPECT_EQ(QFileInfo(take->folder()).path(), folders.kept) << root.toStdString();
            EXPECT_TRUE(QFile::exists(take->liveMovie())) << root.toStdString();
        }
        EXPECT_TRUE(takeFolders(temporary).isEmpty()) << root.toStdString();
        EXPECT_FALSE(QFile::exists(older)) << root.toStdString();
        const auto adopted =
            std::find_if(takes.begin(), takes.end(), [](const auto& t) { return t->marks().empty(); });
        ASSERT_NE(adopted, takes.end());
        const auto recorded = adopted == takes.begin() ? takes.back() : takes.front();
        EXPECT_EQ(recorded->subtitles(), "1\nHello\n") << root.toStdString();
        QFile moved((*adopted)->liveMovie());
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), "older movie");
    }
}

TEST(Take, KeepsItsMarksAndSubtitlesAndSurvivesAJournalLineCutShort) {
    QTemporaryDir dir;
    const QDateTime started(QDate(2025, 3, 14), QTime(9, 5, 30), Qt::UTC);
    const std::vector<StageRecorder::Chapter> marks{{0, "Idle screen"},
                                                    {2.5, "Line\nbreak and 100% “quotes”"}};
    const QString subtitles = "1\n00:00:01,000 --> 00:00:02,500\nGrüße an alle\n\n";
    QString folder;
    {
        const auto take = Take::begin(dir.path(), started);
        folder = take->folder();
        EXPECT_TRUE(Take::isTakeFolder(QFileInfo(folder).fileName()));
        EXPECT_FALSE(take->subtitles());
        for (const auto& m : marks)
            take->mark(m);
        EXPECT_TRUE(take->keepSubtitles(subtitles));
        QFile journal(QDir(folder).filePath("take"));
        ASSERT_TRUE(journal.open(QIODevice::Append));
        journal.write("mark 9 cut sho"); // the program ended mid-line
    }
    const auto take = Take::claim(folder);
    ASSERT_TRUE(take);
    EXPECT_EQ(take->marks(), marks);
    EXPECT_EQ(take->subtitles(), subtitles);
    EXPECT_EQ(take->started(), started);
    EXPECT_EQ(QFileInfo(take->liveMovie()).path(), folder);
    take->discard();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // A journal that can't be read still gives the take, so its movies are offered.
    const QString garbled = QDir(dir.path()).filePath("take-GARBLED");
    QDir().mkpath(garbled);
    put(QDir(garbled).filePath("take"), "\xff\xfe not a journal");
    const auto unread = Take::claim(garbled);
    ASSERT_TRUE(unread);
    EXPECT_TRUE(unread->marks().empty());
    EXPECT_TRUE(unread->liveMovie().isEmpty());
}
