// The built program on the test desktop: tray or controls window at launch, one copy at a time,
// quitting on SIGTERM, and the share-window shortcut with the live preview.
#include "shell/SingleInstance.h"
#include "base/AppId.h"
#include "base/Defaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");
const QString kControlsTitle = QStringLiteral("Velantrix Controls");

// X windows whose whole title is `title`.
QStringList windowsTitled(const QString& title) {
    const QString out = QString::fromLocal8Bit(output(
        "xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}));
    return out.split('\n', Qt::SkipEmptyParts);
}

QImage grab(const QString& window) {
    return QImage::fromData(output("import", {"-window", window, "png:-"}), "PNG");
}

// A copy of the program with its own settings and runtime folder, welcomed already and with the
// presenter's view of the stage uncovered.
struct Program {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    std::vector<std::unique_ptr<QProcess>> copies;

    Program() {
        QDir(home.path()).mkpath("config/velantrix");
        QDir(home.path()).mkpath("runtime");
        QFile::setPermissions(QDir(home.path()).filePath("runtime"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert("XDG_CONFIG_HOME", QDir(home.path()).filePath("config"));
        env.insert("XDG_RUNTIME_DIR", QDir(home.path()).filePath("runtime"));
        auto defaults = Defaults::atPath(
            kStandardSuite,
            QDir(home.path()).filePath(QStringLiteral("config/velantrix/%1.json").arg(kStandardSuite)));
        defaults->set("welcomed", true);
        defaults->set("stageCovered", false);
        defaults->flush();
    }
    ~Program() {
        for (auto& p : copies) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished();
            }
        }
    }
    QProcess& start(QStringList args = {}) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QDir(qEnvironmentVariable("VX_BINARY_DIR")).filePath("velantrix"), args);
        p->waitForStarted();
        copies.push_back(std::move(p));
        return *copies.back();
    }
    // Starts a copy and waits for its stage window.
    QProcess& launch(QStringList args = {}) {
        QProcess& p = start(std::move(args));
        EXPECT_TRUE(waitUntil([] { return windowsTitled(kStageTitle).size() == 1; })) << "no stage window";
        return p;
    }
};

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

} // namespace

TEST(WithATrayHost, TheIconAppearsAndNoControlsWindowOpens) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    Program program;
    program.launch();
    EXPECT_TRUE(waitUntil(iconInTray)) << "no icon in the tray";
    QTest::qWait(1500);
    EXPECT_TRUE(windowsTitled(kControlsTitle).isEmpty());
}

TEST(WithATrayHost, ALaterCopyQuitsAboutThreeSecondsAfterLaunchAndTheFirstStays) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    Program program;
    QProcess& first = program.launch();
    QElapsedTimer since;
    since.start();
    QProcess& second = program.start();
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_GE(since.elapsed(), 2500);
    EXPECT_LE(since.elapsed(), 8000);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    QTest::qWait(300);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(windowsTitled(kStageTitle).size(), 1);
}

TEST(WithATrayHost, SigtermQuitsAtOnceAndNeverStartsANewCopy) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    Program program;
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
    Program program;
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

TEST(WithoutATrayHost, TheControlsWindowOpensAtLaunch) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    Program program;
    program.launch();
    EXPECT_TRUE(waitUntil([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
}

TEST(WithoutATrayHost, TheShareWindowShortcutPutsTheFocusedWindowOnStageAndInThePreview) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    const QColor magenta(255, 0, 255), green(0, 255, 0);
    Xterm alpha("Share Alpha", {.geometry = "30x10+1450+780", .colour = magenta.name()});
    Program program;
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
