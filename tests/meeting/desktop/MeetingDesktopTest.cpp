#include "meeting/MeetingPromptView.h"
#include "meeting/MeetingWatcher.h"
#include "meeting/NotesWindow.h"
#include "controls/InkText.h"
#include "platform/pulse/PulseMicrophoneUse.h"
#include "platform/x11/X11Desktop.h"

#include "support/DesktopKit.h"
#include "support/DisplayCapture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vx;
using namespace vx::desktoptest;

namespace {

// A browser window with a meeting page, as far as the window list can tell.
const char* kMeetingPage = "Meet - abc-defg-hij - Mozilla Firefox";

// The real services the watcher reads.
Platform desktopServices() {
    Platform p;
    p.clock = std::make_shared<SystemClock>();
    const X11Services x11 = makeX11Services();
    p.windowList = x11.windowList;
    p.workspace = x11.workspace;
    p.microphoneUse = std::make_shared<PulseMicrophoneUse>();
    return p;
}

// Another program recording the session's microphone (its sine source) while it lives.
class Recording {
public:
    Recording() {
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start("parec", {"--device=vx_mic", "--raw"});
    }
    ~Recording() { stop(); }
    bool started() { return process_.waitForStarted(5000); }
    void stop() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }

private:
    QProcess process_;
};

struct Rig {
    Xterm page{kMeetingPage, {.geometry = "60x10+100+300", .windowClass = "Firefox"}};
    Platform platform = desktopServices();
    MeetingWatcher watcher{platform};

    bool tipUp() {
        QWidget* panel = watcher.prompt().panel();
        return panel && panel->isVisible();
    }
    // Mapped on the X server, not only in our own books.
    static bool tipOnScreen() {
        return !output("xdotool", {"search", "--onlyvisible", "--name", "Velantrix Meeting Tip"})
                    .trimmed()
                    .isEmpty();
    }
};

} // namespace

TEST(MeetingOnTheDesktop, TheTipComesWithARecordingOfTheMicrophoneAndGoesWithIt) {
    Rig rig;
    ASSERT_TRUE(rig.page.ok());
    rig.watcher.start();
    settle(3000);
    EXPECT_FALSE(rig.watcher.micInUse());
    EXPECT_FALSE(rig.tipUp());

    Recording recording;
    ASSERT_TRUE(recording.started()) << "parec did not start";
    ASSERT_TRUE(waitUntil([&] { return rig.tipUp(); }, 10000)) << "no tip while the microphone records";
    EXPECT_EQ(rig.watcher.prompt().view()->findChildren<InkText*>().value(0)->text(),
              QStringLiteral("Sharing Google Meet today?"));
    EXPECT_TRUE(waitUntil(&Rig::tipOnScreen, 3000));

    recording.stop();
    EXPECT_TRUE(waitUntil([&] { return !rig.tipUp(); }, 6000)) << "the tip stayed after the recording ended";
    EXPECT_FALSE(rig.watcher.micInUse());
    EXPECT_TRUE(waitUntil([] { return !Rig::tipOnScreen(); }, 3000));
}

TEST(MeetingOnTheDesktop, PutItFirstIsOneClickOnTheTip) {
    Rig rig;
    ASSERT_TRUE(rig.page.ok());
    int putFirst = 0;
    rig.watcher.onPutFirst = [&] { ++putFirst; };
    rig.watcher.start();
    Recording recording;
    ASSERT_TRUE(recording.started()) << "parec did not start";
    ASSERT_TRUE(waitUntil([&] { return rig.tipUp(); }, 10000));
    settle(500); // faded in

    QPushButton* button = rig.watcher.prompt().view()->putFirstButton();
    const QPoint at = button->mapToGlobal(button->rect().center());
    pointerTo(at);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return putFirst == 1; }, 3000));
    EXPECT_TRUE(waitUntil([&] { return !rig.tipUp(); }, 3000));
}

TEST(MeetingOnTheDesktop, TheTipAndTheNotesStayOutOfOurOwnCaptures) {
    Xterm other("vx-meeting-other", {.geometry = "40x10+100+600", .colour = "black"});
    ASSERT_TRUE(other.ok());
    auto clock = std::make_shared<SystemClock>();
    MeetingPrompt tip(clock);
    tip.show(QStringLiteral("Zoom"));
    NotesWindow notes(nullptr);
    notes.show({QUuid::createUuid(), QStringLiteral("Demo"), QStringLiteral("Thank the team")});
    settle(800);

    // Both light cards are on the screen, the notes still after another program came forward.
    run("xdotool", {"search", "--name", "^vx-meeting-other$", "windowactivate", "--sync"});
    settle(300);
    QTemporaryDir dir;
    const QString shot = dir.filePath("root.png");
    ASSERT_EQ(run("import", {"-window", "root", shot}), 0);
    const QImage root(shot);
    const QPoint tipAt = tip.panel()->geometry().center();
    const QPoint notesAt = notes.panel()->geometry().center();
    const QColor card = QColor::fromRgbF(0.955f, 0.95f, 0.94f);
    for (const QPoint at : {tipAt, notesAt})
        EXPECT_GT(colourShare(root.copy(QRect(at - QPoint(20, 20), QSize(40, 40))), card, Area::whole), 0.5)
            << at.x() << "," << at.y();

    // Our capture of the display shows what lies beneath them.
    const QImage captured = captureDisplay();
    ASSERT_EQ(captured.size(), root.size());
    for (const QPoint at : {tipAt, notesAt})
        EXPECT_LT(colourShare(captured.copy(QRect(at - QPoint(20, 20), QSize(40, 40))), card, Area::whole),
                  0.1)
            << at.x() << "," << at.y();
}
