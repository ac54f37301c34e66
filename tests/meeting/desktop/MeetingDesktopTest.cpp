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

    MicrophoneRecording recording;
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
    MicrophoneRecording recording;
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
    NotesWindow notes(nullptr, nullptr);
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

namespace {

// What the window manager keeps of a window, as xprop prints it.
QString wmProperties(WId window) {
    return QString::fromLatin1(
        output("xprop", {"-id", QString::number(window), "_NET_WM_DESKTOP", "_NET_WM_STATE"}));
}

bool viewable(WId window) {
    return output("xwininfo", {"-id", QString::number(window)}).contains("Map State: IsViewable");
}

bool onWorkspace(int n) {
    for (const QByteArray& line : output("wmctrl", {"-d"}).split('\n'))
        if (line.startsWith(QByteArray::number(n) + "  *")) return true;
    return false;
}

} // namespace

// The presenter moves to another workspace, where another window comes up over the notes' corner:
// the notes are there, in front.
TEST(MeetingOnTheDesktop, TheNotesFollowThePresenterToEveryWorkspace) {
    ASSERT_EQ(run("wmctrl", {"-n", "2"}), 0);
    ASSERT_TRUE(waitUntil([] { return output("wmctrl", {"-d"}).count('\n') == 2; }, 5000));
    NotesWindow notes(nullptr, makeX11Services().overlaySupport);
    const NotesScene demo{QUuid::createUuid(), QStringLiteral("Demo"), QStringLiteral("Thank the team")};
    const QColor card = QColor::fromRgbF(0.955f, 0.95f, 0.94f);
    QTemporaryDir dir;
    const QString shot = dir.filePath("root.png");

    // Twice: the second time after the presenter closed the notes and they came back.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(run("wmctrl", {"-s", "0"}), 0);
        ASSERT_TRUE(waitUntil([] { return onWorkspace(0); }, 5000));
        notes.show(demo);
        const WId id = notes.panel()->winId();
        ASSERT_TRUE(waitUntil([&] { return viewable(id); }, 5000));
        settle(500);
        const QString props = wmProperties(id);
        EXPECT_TRUE(props.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295")) << props.toStdString();
        // Openbox keeps "on every workspace" in the desktop number alone.
        if (output("xprop", {"-root", "_NET_SUPPORTED"}).contains("_NET_WM_STATE_STICKY"))
            EXPECT_TRUE(props.contains("_NET_WM_STATE_STICKY")) << props.toStdString();
        EXPECT_TRUE(props.contains("_NET_WM_STATE_ABOVE")) << props.toStdString();

        ASSERT_EQ(run("wmctrl", {"-s", "1"}), 0);
        ASSERT_TRUE(waitUntil([] { return onWorkspace(1); }, 5000));
        const QRect frame = notes.panel()->frameGeometry();
        Xterm other("vx-notes-other", {.geometry = "80x30+0+0", .colour = "black"});
        ASSERT_TRUE(other.ok());
        // Over the notes' corner, and active.
        run("xdotool", {"windowmove", "--sync", other.window(), QString::number(frame.x() - 40),
                        QString::number(frame.y() - 40)});
        run("xdotool", {"windowactivate", "--sync", other.window()});
        settle(500);
        EXPECT_TRUE(viewable(id));
        ASSERT_EQ(run("import", {"-window", "root", shot}), 0);
        const QImage root(shot);
        const QPoint at = notes.panel()->geometry().center();
        EXPECT_GT(colourShare(root.copy(QRect(at - QPoint(20, 20), QSize(40, 40))), card, Area::whole), 0.5)
            << "the notes are not in front on the second workspace";
        if (round == 0) {
            const QByteArray bin = qgetenv("VX_BINARY_DIR");
            QDir out(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
            out.mkpath("test-output/meeting");
            root.save(out.filePath("test-output/meeting/notes-on-second-workspace.png"));
        }

        notes.panel()->close();
        ASSERT_TRUE(waitUntil([&] { return !viewable(id); }, 5000));
    }
    run("wmctrl", {"-s", "0"});
    run("wmctrl", {"-n", "1"});
}
