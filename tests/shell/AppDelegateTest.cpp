#include "core/AppModelFixture.h"

#include "shell/AppDelegate.h"
#include "shell/SingleInstance.h"
#include "ui/settings/SettingsView.h"
#include "base/Defaults.h"
#include "base/DefaultsSuites.h"
#include "base/TraceLog.h"
#include "stage/StageWindowController.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace vx;
using namespace vx::test;

namespace {

// A delegate over the sim platform, without a tray, with its lock and socket in a private
// runtime folder.
struct ShellRig {
    QTemporaryDir runtime;
    QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    SimPlatform sim;
    std::shared_ptr<Defaults> standard = sim.defaults->standard();
    std::unique_ptr<AppDelegate> delegate;
    int quits = 0;
    // The delegates the panel factory was handed, one per panel made.
    QList<AppDelegate*> panelsFor;

    ShellRig() { qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit()); }
    ~ShellRig() {
        delegate.reset();
        if (savedRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    }
    AppDelegate& make(QStringList arguments = {"velantrix"}) {
        delegate = std::make_unique<AppDelegate>(sim.platform(), Services::make(sim.platform()), arguments,
                                                 standard, true, [this](AppDelegate& owner, bool) {
                                                     panelsFor << &owner;
                                                     return new QWidget;
                                                 });
        QObject::connect(delegate.get(), &AppDelegate::quitNow, [this] { ++quits; });
        return *delegate;
    }
    AppDelegate& launch(QStringList arguments = {"velantrix"}) {
        AppDelegate& d = make(std::move(arguments));
        d.applicationDidFinishLaunching();
        pump();
        return d;
    }
};

// A recording finish that ends when the test says so.
struct Gate {
    bool open = false;
    int entered = 0;
    QCoro::Task<> wait() {
        ++entered;
        while (!open)
            co_await sleepFor(clock, 0.1);
    }
    std::shared_ptr<Clock> clock;
};

} // namespace

TEST(Launch, TheShellStartsTheModelAndLogsTheLaunch) {
    ShellRig rig;
    rig.standard->set("sectionClosed.sources", true);
    rig.standard->set("welcomed", true);
    rig.standard->set("welcomePage", 2);
    LogCapture log;
    AppDelegate& d = rig.launch();
    d.openControls();
    EXPECT_EQ(rig.panelsFor, QList<AppDelegate*>{&d}) << "the panel reaches the shell through its delegate";
    EXPECT_FALSE(rig.standard->boolValue("sectionClosed.sources"))
        << "the sources section always starts open";
    EXPECT_TRUE(d.model().started());
    ASSERT_TRUE(d.model().stage());
    EXPECT_TRUE(d.model().stage()->window->isVisible());
    EXPECT_EQ(log.traces, QStringList{"launch welcomed=true page=2"});
    EXPECT_FALSE(d.welcomeWindow());
}

TEST(Launch, UnreadableSettingsAreKeptAsideAndReportedOnTheStatusLine) {
    ShellRig rig;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("%1.json").arg(kStandardSuite));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"welcomed\": tru");
    broken.close();
    Platform platform = rig.sim.platform();
    platform.defaults = std::make_shared<FileDefaultsSuites>(folder.path(), kStandardSuite);
    rig.delegate = std::make_unique<AppDelegate>(platform, Services::make(platform), QStringList{"velantrix"},
                                                 platform.defaults->standard(), true, nullptr);
    rig.delegate->applicationDidFinishLaunching();
    pump();
    EXPECT_TRUE(QFile::exists(file + ".broken"));
    EXPECT_EQ(
        rig.delegate->model().errorMessage(),
        QStringLiteral("Velantrix couldn't read its settings and started with the defaults. The unreadable "
                       "file was kept as %1.")
            .arg(file + ".broken"));
}

TEST(Launch, WhenTheWelcomeGuideShows) {
    struct Case {
        const char* what;
        std::optional<bool> welcomed, resume;
        QStringList arguments;
        bool shows;
    };
    const Case cases[] = {
        {"never welcomed", std::nullopt, std::nullopt, {"velantrix"}, true},
        {"welcomed", true, std::nullopt, {"velantrix"}, false},
        {"resumed after a relaunch", true, true, {"velantrix"}, true},
        {"asked on the command line", true, std::nullopt, {"velantrix", "--show-welcome"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        if (c.welcomed) rig.standard->set("welcomed", *c.welcomed);
        if (c.resume) rig.standard->set("welcomeResume", *c.resume);
        LogCapture log;
        AppDelegate& d = rig.launch(c.arguments);
        EXPECT_EQ(bool(d.welcomeWindow()), c.shows);
        EXPECT_FALSE(rig.standard->boolValue("welcomeResume")) << "read once, then removed";
        ASSERT_FALSE(log.traces.isEmpty());
        EXPECT_TRUE(log.traces.first().startsWith("launch welcomed="));
        EXPECT_EQ(log.traces.contains("showWelcome"), c.shows);
    }
}

TEST(Launch, ALaterCopyQuitsThreeSecondsAfterLaunchAndTheFirstComesForward) {
    ShellRig rig;
    SingleInstance first; // the copy started earlier
    ASSERT_TRUE(first.claim());
    QSignalSpy forward(&first, &SingleInstance::activateRequested);
    rig.standard->set("welcomed", true);
    rig.standard->set("keepRunningOnQuit", true); // even so, the later copy really quits
    AppDelegate& d = rig.launch();
    rig.sim.clock->advance(2.9);
    pump();
    EXPECT_EQ(rig.quits, 0);
    rig.sim.clock->advance(0.1);
    pump();
    EXPECT_TRUE(d.quitting());
    EXPECT_EQ(rig.quits, 1);
    EXPECT_FALSE(d.quitHintShown());
    for (int i = 0; i < 50 && forward.isEmpty(); ++i)
        forward.wait(20);
    EXPECT_EQ(forward.size(), 1);
}

TEST(Quit, ARecordingIsFinishedBeforeAnyQuitAndLaterRequestsWait) {
    const QuitRequest::From froms[] = {QuitRequest::From::program, QuitRequest::From::signal,
                                       QuitRequest::From::session, QuitRequest::From::otherProcess};
    for (const auto from : froms) {
        SCOPED_TRACE(int(from));
        ShellRig rig;
        rig.standard->set("welcomed", true);
        AppDelegate& d = rig.launch({"velantrix", "--pretend-asked"});
        Gate gate{.clock = rig.sim.clock};
        int relaunches = 0;
        d.finishRecording = [&] { return gate.wait(); };
        d.relaunch = [&]() -> std::optional<QString> {
            EXPECT_TRUE(gate.open) << "the new copy starts only after the recording is finished";
            ++relaunches;
            return std::nullopt;
        };
        d.model().setRecordingSince(QDateTime::currentDateTimeUtc());

        EXPECT_TRUE(d.requestQuit({from, "pid 42"}));
        pump();
        EXPECT_EQ(gate.entered, 1);
        // A second request, of any kind, while the recording is being finished: it waits.
        EXPECT_TRUE(d.requestQuit({QuitRequest::From::signal, {}}));
        EXPECT_TRUE(d.requestQuit({}));
        rig.sim.clock->advance(1.0);
        pump();
        EXPECT_EQ(rig.quits, 0);
        EXPECT_EQ(gate.entered, 1);

        gate.open = true;
        rig.sim.clock->advance(0.1);
        pump();
        EXPECT_EQ(rig.quits, 1);
        // Only another process asking, after screen access was asked for, relaunches.
        EXPECT_EQ(relaunches, from == QuitRequest::From::otherProcess ? 1 : 0);
    }
}

TEST(Quit, AFailedFinishOrRelaunchStillQuits) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    AppDelegate& d = rig.launch({"velantrix", "--pretend-asked"});
    d.finishRecording = []() -> QCoro::Task<> {
        throw std::runtime_error("disk full");
        co_return;
    };
    d.relaunch = [] { return std::optional<QString>("no such program"); };
    LogCapture log;
    d.requestQuit({QuitRequest::From::otherProcess, "pid 7"});
    pump();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_TRUE(log.lines.contains("Velantrix: could not reopen: no such program"))
        << log.lines.join("\n").toStdString();
}

TEST(Quit, WithoutScreenAccessAskedAnotherProcessOnlyQuits) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    AppDelegate& d = rig.launch();
    int relaunches = 0;
    d.relaunch = [&] {
        ++relaunches;
        return std::optional<QString>();
    };
    LogCapture log;
    d.requestQuit({QuitRequest::From::otherProcess, "pid 9"});
    pump();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(relaunches, 0);
    EXPECT_TRUE(log.traces.contains("asked to quit by pid 9"));
}

TEST(Quit, KeepRunningOnQuitIsReadOnlyAsABool) {
    struct Case {
        const char* what;
        std::optional<QVariant> stored;
        bool quits;
    };
    const Case cases[] = {
        {"missing", std::nullopt, true},
        {"off", QVariant(false), true},
        {"stored as a text", QVariant(QStringLiteral("true")), true},
        {"on", QVariant(true), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomed", true);
        if (c.stored) rig.standard->set("keepRunningOnQuit", *c.stored);
        AppDelegate& d = rig.launch();
        EXPECT_EQ(d.requestQuit({}), c.quits);
        pump();
        EXPECT_EQ(rig.quits, c.quits ? 1 : 0);
        EXPECT_EQ(d.quitHintShown(), !c.quits);
    }
}

TEST(Quit, TheHintArmsASecondQuitForTwoAndAHalfSeconds) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    rig.standard->set("keepRunningOnQuit", true);
    AppDelegate& d = rig.launch();
    d.openControls();
    ASSERT_TRUE(d.controlsWindow()->isVisible());

    EXPECT_FALSE(d.requestQuit({}));
    EXPECT_FALSE(d.controlsWindow()->isVisible()) << "the controls window closes";
    EXPECT_TRUE(d.quitHintShown());
    // After the hint has ended, the next request only shows it again.
    rig.sim.clock->advance(2.6);
    EXPECT_FALSE(d.quitHintShown());
    EXPECT_FALSE(d.requestQuit({}));
    EXPECT_TRUE(d.quitHintShown());
    // Within the 2.5 s, the second request quits.
    rig.sim.clock->advance(2.0);
    EXPECT_TRUE(d.requestQuit({}));
    pump();
    EXPECT_EQ(rig.quits, 1);
}

TEST(Quit, WithTheWelcomeGuideOpenTheFirstQuitQuits) {
    ShellRig rig;
    rig.standard->set("keepRunningOnQuit", true);
    AppDelegate& d = rig.launch(); // never welcomed: the guide is open
    ASSERT_TRUE(d.welcomeWindow());
    EXPECT_TRUE(d.requestQuit({}));
    pump();
    EXPECT_EQ(rig.quits, 1);
}

TEST(Settings, OneWindowOpensOnTheStoredTabOrTheOneAsked) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    rig.standard->set("settingsTab", "shortcuts");
    AppDelegate& d = rig.launch();
    EXPECT_FALSE(d.settingsWindow());
    d.showSettings();
    SettingsView* window = d.settingsWindow();
    ASSERT_TRUE(window && window->isVisible());
    EXPECT_EQ(window->currentTag(), "shortcuts");
    d.showSettings(QStringLiteral("privacy"));
    EXPECT_EQ(d.settingsWindow(), window);
    EXPECT_EQ(window->currentTag(), "privacy");
    EXPECT_EQ(rig.standard->stringValue("settingsTab"), "privacy");
}
