// The built program on the test desktop, killed while it records: its next launch offers the take
// through the save panel, which the presenter answers with the keyboard.
#include "platform/media/MovieProbe.h"
#include "support/DesktopKit.h"
#include "support/DesktopProgram.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace vx;
using namespace vx::desktoptest;
using namespace vx::movietest;

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");
const QString kSavePanel = QStringLiteral("Save the recording");

// The program with its temporary files in its own home too.
struct RecordingProgram : Program {
    QString videos = QDir(home.path()).filePath("Videos");

    RecordingProgram() {
        QDir(home.path()).mkpath("tmp");
        env.insert("TMPDIR", QDir(home.path()).filePath("tmp"));
    }
    QString takes() const { return QDir(env.value("XDG_STATE_HOME")).filePath("velantrix/recordings"); }
    QStringList takeFolders() const { return QDir(takes()).entryList({"take-*"}, QDir::Dirs); }
    // The movie being recorded, once there is one.
    QString liveMovie() const {
        QDirIterator it(takes(), {"*.mov"}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }

    QProcess& launch() {
        QProcess& p = start();
        EXPECT_TRUE(waitUntil([] { return windowsTitled(kStageTitle).size() == 1; })) << "no stage window";
        return p;
    }
    // Starts a recording, lets a few fragments reach the disk and kills the program outright.
    void recordAndCrash() {
        QProcess& p = launch();
        settle(2000); // the record shortcut is registered at launch
        output("xdotool", {"key", "ctrl+alt+r"});
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(liveMovie()).size() > 20000; }, 20000))
            << "nothing recorded";
        settle(3000);
        p.kill();
        ASSERT_TRUE(p.waitForFinished(5000));
        ASSERT_EQ(p.exitStatus(), QProcess::CrashExit);
        ASSERT_EQ(takeFolders().size(), 1) << "the take is gone with the program";
    }
    // The next launch and its save panel, in front.
    QString offered() {
        launch();
        EXPECT_TRUE(waitUntil([] { return windowsTitled(kSavePanel).size() == 1; }, 30000))
            << "no save panel";
        // Without a tray host the controls window opens a few seconds after launch: typing waits
        // for it.
        waitUntil([] { return !windowsTitled("Velantrix Controls").isEmpty(); }, 8000);
        const QStringList panels = windowsTitled(kSavePanel);
        if (panels.isEmpty()) return {};
        output("xdotool", {"windowactivate", "--sync", panels.first()});
        QTest::qWait(300);
        return panels.first();
    }
};

// What the presenter sees, kept with the test output.
void look(const QString& window, const QString& name) {
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/recording");
    QImage::fromData(output("import", {"-window", window, "png:-"}), "PNG")
        .save(dir.filePath("test-output/recording/" + name));
}

} // namespace

TEST(InterruptedRecording, TheNextLaunchOffersItAndThePresenterSavesIt) {
    RecordingProgram program;
    program.recordAndCrash();
    const QString panel = program.offered();
    ASSERT_FALSE(panel.isEmpty());
    look(panel, "interrupted-take-panel.png");
    const QString movie = QDir(program.videos).filePath("rescued.mov");
    output("xdotool", {"key", "ctrl+a"});
    output("xdotool", {"type", "--delay", "20", movie});
    output("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(movie); }, 20000))
        << "the movie was not saved: "
        << QDir(program.home.path())
               .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               .join(' ')
               .toStdString();
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kSavePanel).isEmpty(); }));

    const QJsonObject probed = probe(movie);
    const QJsonArray video = streams(probed, "video");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].toObject()["codec_name"].toString(), "h264");
    EXPECT_GT(probed["format"].toObject()["duration"].toString().toDouble(), 2.0);
    EXPECT_EQ(decodeErrors(movie), "");
    // Its first chapter, kept in the take's journal, came through the crash.
    const QJsonArray chapters = probed["chapters"].toArray();
    ASSERT_EQ(chapters.size(), 1);
    EXPECT_EQ(chapters[0].toObject()["tags"].toObject()["title"].toString(), "Idle screen");
    EXPECT_TRUE(waitUntil([&] { return program.takeFolders().isEmpty(); })) << "the take was kept";
}

TEST(InterruptedRecording, ThePresenterCanThrowItAway) {
    RecordingProgram program;
    program.recordAndCrash();
    ASSERT_FALSE(program.offered().isEmpty());
    output("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kSavePanel).isEmpty(); }));
    // The question takes the keyboard; its first button, "Save It", has it.
    QTest::qWait(800);
    const QString question = QString::fromLatin1(output("xdotool", {"getactivewindow"})).trimmed();
    look(question, "interrupted-take-question.png");
    output("xdotool", {"key", "Tab"});
    output("xdotool", {"key", "space"});
    EXPECT_TRUE(waitUntil([&] { return program.takeFolders().isEmpty(); })) << "the take was kept";
    EXPECT_TRUE(windowsTitled(kSavePanel).isEmpty()) << "asked again";
    EXPECT_TRUE(QDir(program.videos).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(program.copies.back()->state(), QProcess::Running);
}
