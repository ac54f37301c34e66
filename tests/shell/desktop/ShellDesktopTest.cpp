// The built program on the test desktop: tray or controls window at launch, the welcome guide in
// front of them, one copy at a time (without a tray, starting again brings the controls back, or
// the save panel a quit waits on; of two started at once one ends at once), Ctrl+Q and the quit
// hint, quitting on SIGTERM, and the share-window shortcut with the live preview.
#include "shell/SingleInstance.h"
#include "base/AppId.h"
#include "base/Defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <unistd.h>

#include "platform/media/MovieProbe.h"
#include "platform/pulse/Tone.h"
#include "support/DesktopKit.h"
#include "support/DesktopProgram.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");
const QString kControlsTitle = QStringLiteral("Velantrix Controls");
const QString kWelcomeTitle = QStringLiteral("Welcome to Velantrix");

QImage grab(const QString& window) {
    return QImage::fromData(output("import", {"-window", window, "png:-"}), "PNG");
}

// The program on the test desktop, waited for until its stage window shows.
struct ShownProgram : Program {
    QProcess& launch(QStringList args = {}) {
        QProcess& p = start(std::move(args));
        EXPECT_TRUE(waitUntil([] { return windowsTitled(kStageTitle).size() == 1; })) << "no stage window";
        return p;
    }
    // As before the first launch: the welcome guide was never finished.
    void neverWelcomed() {
        auto first = settings();
        first->remove("welcomed");
        first->flush();
    }
    void keepRunningOnQuit() {
        auto stored = settings();
        stored->set("keepRunningOnQuit", true);
        stored->flush();
    }
};

// A window of another program: it counts the Q keys it is given.
class OtherProgram : public QWidget {
public:
    OtherProgram() {
        setWindowTitle(QStringLiteral("Other Program"));
        setGeometry(1400, 700, 300, 200);
        show();
    }
    QString window() const { return QString::number(winId()); }
    int qPresses = 0;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Q) ++qPresses;
    }
};

// The program keeping running after Ctrl+Q, beside a window of another program.
struct KeptRunning {
    ShownProgram program;
    QProcess& process = (program.keepRunningOnQuit(), program.launch());
    OtherProgram other;
    // Whether the controls and the other program's window came.
    bool shown() const {
        return waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000) &&
               waitUntil([] { return windowsTitled("Other Program").size() == 1; });
    }
};

// One core kept busy and shared by the session's X server and the processes started through
// starting(): a presenter's machine under load, where the program's threads and the server wait
// for each other. The server gets its cores back at the end.
class BusyCore {
public:
    BusyCore() {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        sched_getaffinity(0, sizeof allowed, &allowed);
        int core = 0;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &allowed)) core = c;
        CPU_ZERO(&one_);
        CPU_SET(core, &one_);
        for (const pid_t thread : threadsOf(xServer())) {
            cpu_set_t before;
            if (sched_getaffinity(thread, sizeof before, &before) == 0 &&
                sched_setaffinity(thread, sizeof one_, &one_) == 0)
                pinned_.push_back({thread, before});
        }
        spinner_ = std::thread([this] {
            sched_setaffinity(0, sizeof one_, &one_);
            while (!stop_) {
            }
        });
    }
    ~BusyCore() {
        stop_ = true;
        spinner_.join();
        for (const auto& [thread, mask] : pinned_)
            sched_setaffinity(thread, sizeof mask, &mask);
    }
    BusyCore(const BusyCore&) = delete;
    BusyCore& operator=(const BusyCore&) = delete;

    bool serverPinned() const { return !pinned_.empty(); }
    // Runs `start` on the busy core: the processes it starts stay there.
    void starting(const std::function<void()>& start) const {
        cpu_set_t before;
        sched_getaffinity(0, sizeof before, &before);
        sched_setaffinity(0, sizeof one_, &one_);
        start();
        sched_setaffinity(0, sizeof before, &before);
    }

private:
    // The session's X server: our sibling, started by the session script.
    static pid_t xServer() {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(getppid()));
        if (!children.open(QIODevice::ReadOnly)) return 0;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(QString::fromLatin1(pid)));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "Xvfb") return pid.toInt();
        }
        return 0;
    }
    static std::vector<pid_t> threadsOf(pid_t process) {
        std::vector<pid_t> threads;
        if (process > 0)
            for (const QString& t : QDir(QStringLiteral("/proc/%1/task").arg(process))
                                        .entryList(QDir::Dirs | QDir::NoDotAndDotDot))
                threads.push_back(t.toInt());
        return threads;
    }

    cpu_set_t one_;
    std::vector<std::pair<pid_t, cpu_set_t>> pinned_;
    std::atomic<bool> stop_{false};
    std::thread spinner_;
};

QString activeWindow() {
    return QString::fromLatin1(output("xdotool", {"getactivewindow"})).trimmed();
}

// Gives `window` the focus, as a click in it would.
void focus(const QString& window) {
    output("xdotool", {"windowactivate", "--sync", window});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }, 5000)) << "no focus";
}

// Whether the window manager shows `window` as an icon in the taskbar (WM_STATE or _NET_WM_STATE).
bool minimised(const QString& window) {
    const QString props = QString::fromLatin1(output("xprop", {"-id", window, "WM_STATE", "_NET_WM_STATE"}));
    return props.contains("Iconic") || props.contains("_NET_WM_STATE_HIDDEN");
}

// Whether the window manager stacks `upper` above `lower` (ids as xdotool prints them).
bool stackedAbove(const QString& upper, const QString& lower) {
    const QString stacking = QString::fromLatin1(output("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}));
    auto place = [&](const QString& w) {
        return stacking.indexOf(QRegularExpression(QStringLiteral("\\b0x%1\\b").arg(w.toULong(), 0, 16)));
    };
    return place(lower) >= 0 && place(upper) > place(lower);
}

// An xterm of one colour with a known title.
bool trayHost() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Our icon docked in the tray host's panel.
bool iconInTray() {
    for (const QString& panel : windowsTitled("panel"))
        if (output("xwininfo", {"-tree", "-id", panel}).contains("\"Velantrix\"")) return true;
    return false;
}

// The middle of our icon in the tray host's panel, in root coordinates.
std::optional<QPoint> iconCentre() {
    for (const QString& panel : windowsTitled("panel"))
        for (const QString& line :
             QString::fromLocal8Bit(output("xwininfo", {"-tree", "-id", panel})).split('\n')) {
            if (!line.contains("\"Velantrix\"")) continue;
            // "... 22x26+0+0  +1897+1": the size, then the place on the root.
            static const QRegularExpression geometry(
                QStringLiteral("(\\d+)x(\\d+)\\+-?\\d+\\+-?\\d+\\s+\\+(-?\\d+)\\+(-?\\d+)"));
            const auto m = geometry.match(line);
            if (m.hasMatch())
                return QPoint(m.captured(3).toInt() + m.captured(1).toInt() / 2,
                              m.captured(4).toInt() + m.captured(2).toInt() / 2);
        }
    return std::nullopt;
}

// The drop-down panel: a visible window of the program as tall as the panel.
bool panelShown(qint64 pid) {
    for (const QString& w :
         QString::fromLocal8Bit(output("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)}))
             .split('\n', Qt::SkipEmptyParts))
        if (output("xdotool", {"getwindowgeometry", "--shell", w}).contains("HEIGHT=640")) return true;
    return false;
}

// Another copy started while one runs, watched until it ends.
struct LaterCopy {
    bool ended = false;
    int exitCode = -1;
    QStringList windowsShown; // titles of windows of its own it ever mapped
    QString printed;          // its standard error
};

// Milliseconds a later copy that was answered has surely ended in, well short of the three
// seconds it waits for a copy that does not answer: its own start, and the start of a copy
// launched with it, take most of a second on a busy machine.
constexpr qint64 kLongerThanAnAnswer = 2000;

LaterCopy startAnotherCopy(Program& program) {
    QProcess& p = program.start({}, QProcess::SeparateChannels);
    const QString pid = QString::number(p.processId());
    LaterCopy seen;
    const auto look = [&] {
        const QString found =
            QString::fromLocal8Bit(output("xdotool", {"search", "--onlyvisible", "--pid", pid}));
        for (const QString& w : found.split('\n', Qt::SkipEmptyParts))
            seen.windowsShown << QString::fromLocal8Bit(output("xdotool", {"getwindowname", w})).trimmed();
        return p.state() == QProcess::NotRunning;
    };
    seen.ended = waitUntil(look, 15000);
    seen.exitCode = p.exitCode();
    seen.windowsShown.removeDuplicates();
    seen.printed = QString::fromLocal8Bit(p.readAllStandardError());
    return seen;
}

} // namespace

// The presenter's first click on the icon opens the panel under it, and a second closes it.
TEST(WithATrayHost, ClickingTheIconOpensThePanelAndClickingAgainClosesIt) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    ShownProgram program;
    QProcess& p = program.launch();
    std::optional<QPoint> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = iconCentre()).has_value(); })) << "no icon in the tray";
    QTest::qWait(500);
    pointerTo(*icon);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return panelShown(p.processId()); }, 5000))
        << "the first click opened nothing";
    QTest::qWait(300);
    pointerTo(*icon);
    xdotool({"click", "1"});
    EXPECT_TRUE(waitUntil([&] { return !panelShown(p.processId()); }, 5000))
        << "the second click left it open";
    QTest::qWait(500);
    EXPECT_FALSE(panelShown(p.processId())) << "the second click opened it again";
}

TEST(WithATrayHost, TheIconAppearsAndNoControlsWindowOpens) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    ShownProgram program;
    program.launch();
    EXPECT_TRUE(waitUntil(iconInTray)) << "no icon in the tray";
    QTest::qWait(1500);
    EXPECT_TRUE(windowsTitled(kControlsTitle).isEmpty());
}

// A later copy makes nothing of its own: no window, no shortcut. It brings the running copy's
// stage window forward (with a tray) or its controls (without one) and ends.
TEST(OneCopy, ALaterCopyShowsNothingOfItsOwnAndBringsTheFirstForward) {
    ShownProgram program;
    QProcess& first = program.launch();
    const QString firstPid = QString::number(first.processId());
    const QString front = trayHost() ? kStageTitle : kControlsTitle;
    ASSERT_TRUE(waitUntil([&] { return windowsTitled(front).size() == 1; }, 10000));
    Xterm other("Other Program", {.geometry = "30x10+1450+780"});
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == other.window(); }, 5000));

    const LaterCopy later = startAnotherCopy(program);
    ASSERT_TRUE(later.ended) << "the later copy stayed";
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_TRUE(later.windowsShown.isEmpty())
        << "the later copy showed windows of its own: " << later.windowsShown.join(", ").toStdString();
    EXPECT_FALSE(later.printed.contains("not registered")) << later.printed.toStdString();
    EXPECT_TRUE(later.printed.contains("another copy is running, quitting this one"));
    const auto firstInFront = [&] {
        const QString active = activeWindow();
        return windowsTitled(front).contains(active) &&
               QString::fromLatin1(output("xdotool", {"getwindowpid", active})).trimmed() == firstPid;
    };
    EXPECT_TRUE(waitUntil(firstInFront, 5000)) << "the first copy's window did not come forward";
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(windowsTitled(kStageTitle).size(), 1);
}

TEST(WithATrayHost, SigtermQuitsAtOnceAndNeverStartsANewCopy) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    ShownProgram program;
    // As if screen access had been asked for, when another process asking would relaunch.
    QProcess& p = program.launch({"--pretend-asked"});
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000)) << "still running after SIGTERM";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    QTest::qWait(1500);
    EXPECT_TRUE(windowsTitled(kStageTitle).isEmpty()) << "a new copy was started";
}

TEST(WithATrayHost, AQuitAskedOverTheSocketAfterScreenAccessStartsANewCopy) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    ShownProgram program;
    QProcess& first = program.launch({"--pretend-asked"});
    const qint64 firstPid = first.processId();
    // Whatever happens, no copy of ours outlives the test.
    const auto stopCopies = qScopeGuard([] {
        for (const QString& w : windowsTitled(kStageTitle))
            if (const QString p = QString::fromLocal8Bit(output("xdotool", {"getwindowpid", w})).trimmed();
                !p.isEmpty())
                QProcess::execute("kill", {"-TERM", p});
    });
    SingleInstance asker(program.env.value("XDG_RUNTIME_DIR"));
    ASSERT_TRUE(asker.send(SingleInstance::kQuit));
    ASSERT_TRUE(first.waitForFinished(10000));
    EXPECT_EQ(first.exitCode(), 0);
    // The new copy is detached from us; it has a stage window of its own (X may give it the same
    // window id) and stays past its single-instance check.
    QString stage, pid;
    ASSERT_TRUE(waitUntil([&] {
        const QStringList found = windowsTitled(kStageTitle);
        if (found.size() != 1) return false;
        stage = found.first();
        pid = QString::fromLocal8Bit(output("xdotool", {"getwindowpid", stage})).trimmed();
        return !pid.isEmpty() && pid != QString::number(firstPid);
    })) << "no new copy";
    QTest::qWait(4000);
    EXPECT_EQ(windowsTitled(kStageTitle), QStringList{stage});
    QProcess::execute("kill", {"-TERM", pid});
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kStageTitle).isEmpty(); }));
}

// Started at login, it opens after the program has looked for a tray host that starts with the
// session for a few seconds, by which time the presenter may be typing elsewhere: the keyboard
// stays there.
TEST(WithoutATrayHost, AtLoginTheControlsWindowOpensWithoutTakingTheKeyboard) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    ShownProgram program;
    program.launch({"--at-login"});
    Xterm notes("Presenter Notes", {.geometry = "30x10+1450+780"});
    ASSERT_TRUE(notes.ok());
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    QTest::qWait(500);
    EXPECT_EQ(activeWindow().toStdString(), notes.window().toStdString());
}

// Started by hand, the presenter is waiting for it: it opens at once, with the keyboard.
TEST(WithoutATrayHost, StartedByHandTheControlsWindowOpensAtOnceWithTheKeyboard) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    ShownProgram program;
    QElapsedTimer since;
    since.start();
    program.start();
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    EXPECT_LE(since.elapsed(), 1500);
    const QString controls = windowsTitled(kControlsTitle).first();
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == controls; }, 3000));
}

// On a first launch the guide comes first: the controls window, opened seconds later, stays
// behind it, and so does the stage window, also when the presenter clicks in the controls window;
// once the guide is done (here its close button) the controls window comes forward with the
// keyboard.
TEST(WithoutATrayHost, TheWelcomeGuideStaysInFrontOfOurWindowsUntilItIsDone) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    ShownProgram program;
    program.neverWelcomed();
    program.launch();
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kWelcomeTitle).size() == 1; })) << "no welcome guide";
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    const QString guide = windowsTitled(kWelcomeTitle).first();
    const QString controls = windowsTitled(kControlsTitle).first();
    const QString stage = windowsTitled(kStageTitle).first();
    settle(500);
    const QString folder = QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("test-output/shell");
    QDir().mkpath(folder);
    QImage::fromData(output("import", {"-window", "root", "png:-"}), "PNG")
        .save(QDir(folder).filePath("desktop-welcome-and-controls.png"));
    EXPECT_TRUE(stackedAbove(guide, controls)) << "the controls window opened in front of the guide";
    EXPECT_TRUE(stackedAbove(guide, stage));

    // Both are centred; the controls window is taller, so its foot shows below the guide.
    xdotool({"mousemove", "--sync", "--window", controls, "200", "685"});
    xdotool({"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == controls; }, 5000))
        << "the click did not reach the controls window";
    settle(300);
    EXPECT_TRUE(stackedAbove(guide, controls)) << "a click brought the controls window over the guide";

    output("xdotool", {"windowactivate", "--sync", guide});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == guide; }, 5000));
    ASSERT_TRUE(succeeds("wmctrl", {"-i", "-c", guide}));
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kWelcomeTitle).isEmpty(); })) << "the guide stayed open";
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == controls; }, 5000)) << "the controls have no focus";
    EXPECT_TRUE(stackedAbove(controls, stage));
}

// With no tray icon to come back to, starting the program again is the way back to the controls
// that Ctrl+Q closed while it keeps running.
TEST(WithoutATrayHost, AfterCtrlQKeepsItRunningStartingItAgainOpensTheControls) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    ShownProgram program;
    program.keepRunningOnQuit();
    QProcess& first = program.launch();
    const QString pid = QString::number(first.processId());
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    const QString controls = windowsTitled(kControlsTitle).first();
    output("xdotool", {"windowactivate", "--sync", controls});
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == controls; }, 5000));
    xdotool({"key", "ctrl+q"});
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).isEmpty(); }, 5000))
        << "Ctrl+Q left the controls open";

    QProcess& second = program.start();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    // The controls of the copy that kept running.
    EXPECT_TRUE(waitUntil([&] {
        const QStringList shown = windowsTitled(kControlsTitle);
        return shown.size() == 1 &&
               QString::fromLatin1(output("xdotool", {"getwindowpid", shown.first()})).trimmed() == pid;
    })) << "starting again did not open the controls";
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Starting it again brings a minimised controls window back, whether or not it keeps running
// after Ctrl+Q.
TEST(WithoutATrayHost, StartingItAgainBringsBackMinimisedControls) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    for (const bool keepRunning : {true, false}) {
        SCOPED_TRACE(keepRunning ? "keeps running" : "quits");
        ShownProgram program;
        if (keepRunning) program.keepRunningOnQuit();
        QProcess& first = program.launch();
        ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
        const QString controls = windowsTitled(kControlsTitle).first();
        settle(300);
        xdotool({"windowminimize", "--sync", controls});
        ASSERT_TRUE(waitUntil([&] { return minimised(controls); }, 5000));

        QProcess& second = program.start();
        ASSERT_TRUE(second.waitForFinished(15000));
        EXPECT_TRUE(waitUntil([&] { return !minimised(controls); }, 5000)) << "still minimised";
        EXPECT_EQ(windowsTitled(kControlsTitle), QStringList{controls});
        EXPECT_TRUE(waitUntil([&] { return activeWindow() == controls; }, 5000)) << "no focus";
        EXPECT_EQ(first.state(), QProcess::Running);
    }
}

// Ctrl+Q in the controls or the settings window asks to quit: with "keep running" on, the window
// closes and the hint shows. While it shows, a second Ctrl+Q quits wherever the focus went, and
// never reaches another program; once it has gone, Ctrl+Q is the other program's again.
TEST(WithoutATrayHost, ASecondCtrlQWhileTheHintShowsQuitsWhereverTheFocusWent) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    const struct {
        const char* what;
        bool fromSettings; // the first Ctrl+Q in the settings window rather than the controls
        bool toOther;      // the second with the focus on another program rather than the stage
    } cases[] = {{"controls, then stage", false, false}, {"settings, then another program", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeptRunning kept;
        ASSERT_TRUE(kept.shown());
        ShownProgram& program = kept.program;
        QProcess& p = kept.process;
        OtherProgram& other = kept.other;
        const QString stage = windowsTitled(kStageTitle).first();

        auto askToQuit = [&] {
            focus(windowsTitled(kControlsTitle).first());
            if (c.fromSettings) {
                xdotool({"key", "ctrl+comma"});
                ASSERT_TRUE(waitUntil([] { return windowsTitled("Velantrix Settings").size() == 1; }, 5000))
                    << "Ctrl+, opened no settings";
                focus(windowsTitled("Velantrix Settings").first());
            }
            xdotool({"key", "ctrl+q"});
            ASSERT_TRUE(waitUntil(
                [] {
                    return windowsTitled(kControlsTitle).isEmpty() &&
                           windowsTitled("Velantrix Settings").isEmpty();
                },
                2000))
                << "Ctrl+Q was no quit request";
        };
        askToQuit();
        if (c.toOther) {
            // Once the hint has gone, the key is the other program's.
            settle(3000);
            focus(other.window());
            xdotool({"key", "ctrl+q"});
            EXPECT_TRUE(waitUntil([&] { return other.qPresses == 1; }, 3000)) << "Ctrl+Q stayed with us";
            EXPECT_EQ(p.state(), QProcess::Running);
            QProcess& again = program.start();
            ASSERT_TRUE(again.waitForFinished(15000));
            ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 5000));
            askToQuit();
        }
        focus(c.toOther ? other.window() : stage);
        xdotool({"key", "ctrl+q"});
        EXPECT_TRUE(waitUntil([&] { return p.state() == QProcess::NotRunning; }, 5000))
            << "the second Ctrl+Q did not quit";
        settle(300);
        EXPECT_EQ(other.qPresses, c.toOther ? 1 : 0) << "the other program was given the second Ctrl+Q";
    }
}

// Ctrl+Q held past the keyboard's repeat delay is one press: the hint shows and the program
// keeps running, and the repeats reach no other program; a press after it quits.
TEST(WithoutATrayHost, AHeldCtrlQIsOnePress) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    KeptRunning kept;
    ASSERT_TRUE(kept.shown());
    QProcess& p = kept.process;
    focus(windowsTitled(kControlsTitle).first());
    hold("ctrl+q", 1500);
    settle(200);
    EXPECT_EQ(p.state(), QProcess::Running) << "a held Ctrl+Q quit";
    EXPECT_EQ(windowsTitled("Velantrix (not for sharing)").size(), 1) << "no quit hint";
    EXPECT_EQ(kept.other.qPresses, 0) << "the repeats reached another program";
    xdotool({"key", "ctrl+q"});
    EXPECT_TRUE(p.waitForFinished(5000)) << "a press after the held one did not quit";
}

// Held again once each hint has gone, Ctrl+Q still only shows the hint, also with the program and
// the X server on one busy core, where the release of a hold can come in while the program waits
// for the server's answer to something else.
TEST(WithoutATrayHost, CtrlQHeldAgainAfterEachHintNeverQuits) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    BusyCore busy;
    EXPECT_TRUE(busy.serverPinned()) << "the X server was not found";
    ShownProgram program;
    program.keepRunningOnQuit();
    QProcess* p = nullptr;
    busy.starting([&] { p = &program.launch(); });
    for (int round = 1; round <= 30; ++round) {
        SCOPED_TRACE(round);
        if (windowsTitled(kControlsTitle).isEmpty()) { // starting it again opens them
            QProcess& again = program.start();
            ASSERT_TRUE(again.waitForFinished(15000));
        }
        ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000))
            << "no controls";
        focus(windowsTitled(kControlsTitle).first());
        hold("ctrl+q", 1500);
        ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).isEmpty(); }, 5000))
            << "no quit request";
        ASSERT_TRUE(waitUntil([] { return windowsTitled("Velantrix (not for sharing)").isEmpty(); }, 5000))
            << "the hint stayed";
        ASSERT_EQ(p->state(), QProcess::Running) << "a held Ctrl+Q quit";
    }
}

// Started again while the quit waits on the movie's save panel, the program brings that panel
// forward from behind another window, and the later copy ends at once.
TEST(WithoutATrayHost, StartedAgainWhileTheQuitWaitsOnTheMoviesPanelBringsThePanelForward) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    ShownProgram program;
    QProcess& first = program.launch();
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    focus(windowsTitled(kControlsTitle).first());
    xdotool({"key", "ctrl+alt+r"});
    settle(1500);
    xdotool({"key", "ctrl+q"});
    ASSERT_TRUE(waitUntil([] { return windowsTitled("Save the recording").size() == 1; }, 30000))
        << "no save panel";
    const QString panel = windowsTitled("Save the recording").first();
    Xterm cover("Cover", {.geometry = "200x60+0+0"});
    ASSERT_TRUE(cover.ok());
    ASSERT_TRUE(waitUntil([&] { return stackedAbove(cover.window(), panel); }, 5000));

    QElapsedTimer lived;
    lived.start();
    QProcess& later = program.start();
    ASSERT_TRUE(later.waitForFinished(15000));
    EXPECT_LT(lived.elapsed(), kLongerThanAnAnswer) << "the later copy waited for the quit";
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(waitUntil([&] { return activeWindow() == panel && stackedAbove(panel, cover.window()); }, 3000))
        << "the panel did not come forward";
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Two copies started at once: the one without the lock ends as soon as the other has come
// forward, and no window of the one that stays takes the focus after that.
TEST(WithoutATrayHost, OfTwoCopiesStartedAtOnceOneEndsAtOnceAndTheOtherTakesNoFocusLater) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    Xterm notes("Presenter Notes", {.geometry = "30x10+1450+780"});
    ASSERT_TRUE(notes.ok());
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Program program;
        QElapsedTimer launched;
        launched.start();
        QProcess* copies[] = {&program.start(), &program.start()};
        QProcess* loser = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                for (QProcess* p : copies)
                    if (p->state() == QProcess::NotRunning) loser = p;
                return loser != nullptr;
            },
            10000));
        EXPECT_LT(launched.elapsed(), kLongerThanAnAnswer) << "the copy that gave way waited for the lock";
        EXPECT_EQ(loser->exitCode(), 0);
        // The presenter goes back to the notes; nothing of ours takes the focus from them, past
        // the time a copy that gives way waits at most.
        settle(300);
        focus(notes.window());
        QString took;
        waitUntil(
            [&] {
                if (const QString active = activeWindow(); active != notes.window())
                    took = QString::fromLocal8Bit(output("xdotool", {"getwindowname", active})).trimmed();
                return !took.isEmpty() || launched.elapsed() > 3800;
            },
            5000);
        EXPECT_TRUE(took.isEmpty()) << "took the focus: " << took.toStdString();
        EXPECT_EQ((loser == copies[0] ? copies[1] : copies[0])->state(), QProcess::Running);
    }
}

TEST(WithoutATrayHost, TheShareWindowShortcutPutsTheFocusedWindowOnStageAndInThePreview) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    const QColor magenta(255, 0, 255), green(0, 255, 0);
    Xterm alpha("Share Alpha", {.geometry = "30x10+1450+780", .colour = magenta.name()});
    ShownProgram program;
    program.launch();
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    // Side by side, so a grab of each window shows that window alone.
    const QString stage = windowsTitled(kStageTitle).first();
    const QString controls = windowsTitled(kControlsTitle).first();
    output("xdotool", {"windowmove", "--sync", stage, "0", "0"});
    output("xdotool", {"windowmove", "--sync", controls, "1450", "20"});
    EXPECT_LT(colourShare(grab(stage), magenta, Area::whole), 0.05);

    auto shareFocused = [](const QString& title) {
        output("xdotool", {"windowactivate", "--sync", windowsTitled(title).first()});
        QTest::qWait(300);
        output("xdotool", {"key", "ctrl+alt+Tab"});
    };
    shareFocused("Share Alpha");
    EXPECT_TRUE(waitUntil([&] { return colourShare(grab(stage), magenta, Area::whole) > 0.4; }))
        << "not on stage";
    EXPECT_TRUE(waitUntil([&] { return colourShare(grab(controls), magenta, Area::whole) > 0.05; }))
        << "not in the live preview";

    // A second window replaces the first on the same stage window.
    Xterm beta("Share Beta", {.geometry = "30x10+1680+780", .colour = green.name()});
    shareFocused("Share Beta");
    EXPECT_TRUE(waitUntil([&] { return colourShare(grab(stage), green, Area::whole) > 0.4; }))
        << "the second window is not on stage";
    EXPECT_LT(colourShare(grab(stage), magenta, Area::whole), 0.05);
    EXPECT_EQ(windowsTitled(kStageTitle), QStringList{stage});
    EXPECT_TRUE(waitUntil([&] { return colourShare(grab(controls), green, Area::whole) > 0.05; }));
}

TEST(WithoutATrayHost, TheRecordShortcutRecordsTheStageAndTheMovieIsSavedWhereThePresenterSays) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    Xterm alpha("Take Alpha", {.geometry = "30x10+1450+780", .colour = "#ff00ff"});
    Xterm beta("Take Beta", {.geometry = "30x10+1680+780", .colour = "#00ff00"});
    Tone tone(440);
    ShownProgram program;
    program.launch();
    ASSERT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    const QString stage = windowsTitled(kStageTitle).first();
    output("xdotool", {"windowmove", "--sync", stage, "0", "0"});
    QElapsedTimer clock;
    clock.start();
    // When the shortcut was pressed, in seconds.
    auto shareFocused = [&](const QString& title, QColor colour) {
        output("xdotool", {"windowactivate", "--sync", windowsTitled(title).first()});
        QTest::qWait(300);
        const double pressed = clock.elapsed() / 1000.0;
        output("xdotool", {"key", "ctrl+alt+Tab"});
        EXPECT_TRUE(waitUntil([&] { return colourShare(grab(stage), colour, Area::whole) > 0.4; }))
            << "not on stage";
        return pressed;
    };
    shareFocused("Take Alpha", QColor(255, 0, 255));

    // Record, switch the source twice, stop.
    output("xdotool", {"key", "ctrl+alt+r"});
    settle(2000);
    const double betaAt = shareFocused("Take Beta", QColor(0, 255, 0));
    settle(1500);
    const double alphaAt = shareFocused("Take Alpha", QColor(255, 0, 255));
    settle(1500);
    output("xdotool", {"key", "ctrl+alt+r"});

    // The save panel starts in the Movies folder; the presenter names the movie.
    ASSERT_TRUE(waitUntil([] { return windowsTitled("Save the recording").size() == 1; }, 30000))
        << "no save panel";
    const QString movies = QDir(program.home.path()).filePath("Videos");
    const QString movie = QDir(movies).filePath("take.mov");
    output("xdotool", {"windowactivate", "--sync", windowsTitled("Save the recording").first()});
    output("xdotool", {"key", "ctrl+a"});
    output("xdotool", {"type", "--delay", "20", movie});
    output("xdotool", {"key", "Return"});
    // Finishing the movie competes with everything else the machine runs.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(movie); }, 60000)) << "the movie was not saved";
    EXPECT_TRUE(waitUntil([] { return windowsTitled("Save the recording").isEmpty(); }));

    using namespace vx::movietest;
    const QJsonObject probed = probe(movie);
    const QJsonArray video = streams(probed, "video"), sound = streams(probed, "audio");
    ASSERT_EQ(video.size(), 1);
    EXPECT_EQ(video[0].toObject()["codec_name"].toString(), "h264");
    const QString geometry = QString::fromLatin1(output("xdotool", {"getwindowgeometry", stage}));
    const auto size = QRegularExpression(R"(Geometry: (\d+)x(\d+))").match(geometry);
    ASSERT_TRUE(size.hasMatch());
    // The stage at one pixel per point, at most 1920 wide, even sides.
    const double w = size.captured(1).toDouble(), h = size.captured(2).toDouble();
    const double fit = std::min(1.0, 1920 / w);
    EXPECT_EQ(video[0].toObject()["width"].toInt(), 2 * qRound(w * fit / 2));
    EXPECT_NEAR(video[0].toObject()["height"].toInt(), 2 * qRound(h * fit / 2), 2);
    ASSERT_EQ(sound.size(), 1) << "two sound tracks are mixed into one";
    EXPECT_EQ(sound[0].toObject()["codec_name"].toString(), "aac");
    EXPECT_EQ(sound[0].toObject()["sample_rate"].toString(), "48000");
    EXPECT_EQ(sound[0].toObject()["channels"].toInt(), 2);
    EXPECT_GT(soundLevel(movie), -40) << "the microphone and the tone are heard";
    const double duration = probed["format"].toObject()["duration"].toString().toDouble();
    EXPECT_GT(duration, 4.0);
    EXPECT_LT(duration, 12.0);

    const QJsonArray chapters = probed["chapters"].toArray();
    QStringList titles;
    for (const auto& c : chapters)
        titles << c.toObject()["tags"].toObject()["title"].toString();
    EXPECT_EQ(titles, (QStringList{"Take Alpha", "Take Beta", "Take Alpha"}));
    ASSERT_EQ(chapters.size(), 3);
    EXPECT_EQ(chapters[0].toObject()["start_time"].toString().toDouble(), 0.0);
    const double second = chapters[1].toObject()["start_time"].toString().toDouble();
    const double third = chapters[2].toObject()["start_time"].toString().toDouble();
    EXPECT_GT(second, 1.0);
    EXPECT_NEAR(third - second, alphaAt - betaAt, 0.6);
    EXPECT_NEAR(chapters[2].toObject()["end_time"].toString().toDouble(), duration, 0.5);
}

// A first launch opens the guide; Return turns its pages, and it reopens at its page after a quit.
// Start finishes it and the controls window opens. (Pointer clicks from XTEST never reach the
// program in this session, whatever the window: openbox's click-to-focus binding swallows them, so
// the buttons' clicks are covered by the unit tests.)
TEST(WithATrayHost, TheWelcomeGuideOpensOnFirstLaunchAndWalksWithTheKeyboard) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    const QString& title = kWelcomeTitle;
    ShownProgram program;
    program.neverWelcomed();
    QProcess& copy = program.launch();
    ASSERT_TRUE(waitUntil([&] { return windowsTitled(title).size() == 1; })) << "no welcome guide";
    const QString guide = windowsTitled(title).first();
    output("xdotool", {"windowactivate", "--sync", guide});
    QTest::qWait(500);
    xdotool({"key", "Return"}); // to the permission page, allowed on X11
    QTest::qWait(700);          // past the hold that swallows double clicks
    xdotool({"key", "Return"});
    QTest::qWait(900);
    const QImage meeting = grab(guide);
    ASSERT_FALSE(meeting.isNull());
    const QString folder = QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("test-output/welcome");
    QDir().mkpath(folder);
    meeting.save(QDir(folder).filePath("desktop-meeting-page.png"));
    // The meeting page's violet tint at the top of the window.
    const QColor tint = meeting.pixelColor(meeting.width() / 2, 8);
    EXPECT_GT(tint.blue(), tint.green() + 20) << tint.name().toStdString();
    xdotool({"key", "Return"});
    QTest::qWait(700);
    copy.terminate();
    ASSERT_TRUE(copy.waitForFinished(10000));
    EXPECT_EQ(program.settings()->intValue("welcomePage").value_or(-1), 3);
    EXPECT_FALSE(program.settings()->boolFor("welcomed"));

    // Reopened at the try page; Start finishes the guide and the controls window opens.
    QProcess& again = program.launch();
    ASSERT_TRUE(waitUntil([&] { return windowsTitled(title).size() == 1; })) << "no guide at the next launch";
    const QString reopened = windowsTitled(title).first();
    output("xdotool", {"windowactivate", "--sync", reopened});
    QTest::qWait(700);
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return windowsTitled(title).isEmpty(); })) << "Start did not close the guide";
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; })) << "no controls window";
    again.terminate();
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_TRUE(program.settings()->boolFor("welcomed"));
    EXPECT_FALSE(program.settings()->intValue("welcomePage"));
}
