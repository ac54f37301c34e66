// The built program on the test desktop: tray or controls window at launch, one copy at a time,
// quitting on SIGTERM, and the share-window shortcut with the live preview.
#include "core/SingleInstance.h"
#include "platform/AppId.h"
#include "platform/Defaults.h"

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

using namespace vx;

namespace {

const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");
const QString kControlsTitle = QStringLiteral("Velantrix Controls");

bool waitFor(const std::function<bool()>& done, int ms = 15000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(100);
    }
    return true;
}

QByteArray run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
    }
    return p.readAllStandardOutput();
}

// X windows whose whole title is `title`.
QStringList windowsTitled(const QString& title) {
    const QString out = QString::fromLocal8Bit(
        run("xdotool", {"search", "--onlyvisible", "--name", "^" + QRegularExpression::escape(title) + "$"}));
    return out.split('\n', Qt::SkipEmptyParts);
}

QImage grab(const QString& window) {
    return QImage::fromData(run("import", {"-window", window, "png:-"}), "PNG");
}

// The share of the picture's pixels close to `colour`.
double share(const QImage& img, QColor colour) {
    if (img.isNull()) return 0;
    int hits = 0, total = 0;
    for (int y = 0; y < img.height(); y += 5)
        for (int x = 0; x < img.width(); x += 5) {
            const QColor c = img.pixelColor(x, y);
            ++total;
            if (std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
                std::abs(c.blue() - colour.blue()) < 40)
                ++hits;
        }
    return total ? double(hits) / total : 0;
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
        EXPECT_TRUE(waitFor([] { return windowsTitled(kStageTitle).size() == 1; })) << "no stage window";
        return p;
    }
};

// An xterm of one colour with a known title.
struct Xterm {
    QProcess process;
    Xterm(const QString& title, const QString& colour, const QString& geometry) {
        process.start("xterm", {"-T", title, "-bg", colour, "-fa", "DejaVuSansMono", "-geometry", geometry});
        EXPECT_TRUE(waitFor([&] { return windowsTitled(title).size() == 1; })) << title.toStdString();
    }
    ~Xterm() {
        process.kill();
        process.waitForFinished(3000);
    }
};

bool trayHost() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Our icon docked in the tray host's panel.
bool iconInTray() {
    for (const QString& panel : windowsTitled("panel"))
        if (run("xwininfo", {"-tree", "-id", panel}).contains("\"Velantrix\"")) return true;
    return false;
}

} // namespace

TEST(WithATrayHost, TheIconAppearsAndNoControlsWindowOpens) {
    if (!trayHost()) GTEST_SKIP() << "this session has no tray host";
    Program program;
    program.launch();
    EXPECT_TRUE(waitFor(iconInTray)) << "no icon in the tray";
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
            if (const QString p = QString::fromLocal8Bit(run("xdotool", {"getwindowpid", w})).trimmed();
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
    ASSERT_TRUE(waitFor([&] {
        const QStringList found = windowsTitled(kStageTitle);
        if (found.size() != 1) return false;
        stage = found.first();
        pid = QString::fromLocal8Bit(run("xdotool", {"getwindowpid", stage})).trimmed();
        return !pid.isEmpty() && pid != QString::number(firstPid);
    })) << "no new copy";
    QTest::qWait(4000);
    EXPECT_EQ(windowsTitled(kStageTitle), QStringList{stage});
    QProcess::execute("kill", {"-TERM", pid});
    EXPECT_TRUE(waitFor([] { return windowsTitled(kStageTitle).isEmpty(); }));
}

TEST(WithoutATrayHost, TheControlsWindowOpensAtLaunch) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    Program program;
    program.launch();
    EXPECT_TRUE(waitFor([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
}

TEST(WithoutATrayHost, TheShareWindowShortcutPutsTheFocusedWindowOnStageAndInThePreview) {
    if (trayHost()) GTEST_SKIP() << "this session has a tray host";
    const QColor magenta(255, 0, 255), green(0, 255, 0);
    Xterm alpha("Share Alpha", magenta.name(), "30x10+1450+780");
    Program program;
    program.launch();
    ASSERT_TRUE(waitFor([] { return windowsTitled(kControlsTitle).size() == 1; }, 10000));
    // Side by side, so a grab of each window shows that window alone.
    const QString stage = windowsTitled(kStageTitle).first();
    const QString controls = windowsTitled(kControlsTitle).first();
    run("xdotool", {"windowmove", "--sync", stage, "0", "0"});
    run("xdotool", {"windowmove", "--sync", controls, "1450", "20"});
    EXPECT_LT(share(grab(stage), magenta), 0.05);

    auto shareFocused = [](const QString& title) {
        run("xdotool", {"windowactivate", "--sync", windowsTitled(title).first()});
        QTest::qWait(300);
        run("xdotool", {"key", "ctrl+alt+Tab"});
    };
    shareFocused("Share Alpha");
    EXPECT_TRUE(waitFor([&] { return share(grab(stage), magenta) > 0.4; })) << "not on stage";
    EXPECT_TRUE(waitFor([&] { return share(grab(controls), magenta) > 0.05; })) << "not in the live preview";

    // A second window replaces the first on the same stage window.
    Xterm beta("Share Beta", green.name(), "30x10+1680+780");
    shareFocused("Share Beta");
    EXPECT_TRUE(waitFor([&] { return share(grab(stage), green) > 0.4; }))
        << "the second window is not on stage";
    EXPECT_LT(share(grab(stage), magenta), 0.05);
    EXPECT_EQ(windowsTitled(kStageTitle), QStringList{stage});
    EXPECT_TRUE(waitFor([&] { return share(grab(controls), green) > 0.05; }));
}
