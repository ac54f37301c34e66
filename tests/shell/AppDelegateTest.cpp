#include "core/AppModelFixture.h"

#include "shell/AppDelegate.h"
#include "core/MeetingControl.h"
#include "platform/KeyPositions.h"
#include "shell/LoginItem.h"
#include "shell/SingleInstance.h"
#include "shell/LaterCopy.h"
#include "shell/Updates.h"
#include "ui/settings/LookTab.h"
#include "ui/settings/SettingsView.h"
#include "base/Defaults.h"
#include "base/DefaultsSuites.h"
#include "base/TraceLog.h"
#include "stage/StageWindowController.h"
#include "controls/PlainButton.h"
#include "ui/welcome/WelcomeView.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QDir>
#include <QFileDialog>
#include <QFile>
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
    // The latest queue the program made of each label, for tests that run its work.
    std::map<QString, ManualQueue*> queues;

    AppDelegate& make(QStringList arguments = {"velantrix"}, bool headless = true) {
        Platform platform = sim.platform();
        platform.makeQueue = [this](const QString& label) -> std::unique_ptr<SerialQueue> {
            auto queue = std::make_unique<ManualQueue>(label);
            queues[label] = queue.get();
            return queue;
        };
        delegate = std::make_unique<AppDelegate>(platform, Services::make(platform), arguments, standard,
                                                 headless, [this](AppDelegate& owner, bool) {
                                                     panelsFor << &owner;
                                                     return new QWidget;
                                                 });
        QObject::connect(delegate.get(), &AppDelegate::quitNow, [this] { ++quits; });
        return *delegate;
    }
    AppDelegate& launch(QStringList arguments = {"velantrix"}, bool headless = true) {
        AppDelegate& d = make(std::move(arguments), headless);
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

// The lines of the quit hint while it shows.
QStringList hintLines() {
    QStringList lines;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Velantrix (not for sharing)")
            for (QLabel* l : w->findChildren<QLabel*>())
                lines << l->text();
    return lines;
}

// The transcript's save panel while it shows.
QFileDialog* transcriptPanel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w);
            d && d->isVisible() && d->windowTitle() == "Save the transcript")
            return d;
    return nullptr;
}

// Counts the offers of earlier recordings instead of making them.
void countOffers(AppDelegate& d, int& offers) {
    d.offerInterruptedRecordings = [&offers]() -> QCoro::Task<> {
        ++offers;
        co_return;
    };
}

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

// The guide opens at its stored page; closing it or pressing Start finishes it and opens the
// controls; quitting with it open keeps the page for the next launch.
TEST(Launch, TheWelcomeGuideFinishesByCloseOrStartAndKeepsItsPageOverAQuit) {
    const struct {
        const char* what;
        qint64 stored;
        int page;
        bool start; // Start on the last page rather than the close button
    } cases[] = {
        {"closed", 2, 2, false}, {"a page past the end", 7, 3, true}, {"below the first", -2, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomePage", c.stored);
        AppDelegate& d = rig.launch();
        auto* guide = qobject_cast<WelcomeView*>(d.welcomeWindow());
        ASSERT_TRUE(guide);
        EXPECT_EQ(guide->page(), c.page);
        EXPECT_EQ(guide->windowTitle(), "Welcome to Velantrix");
        if (c.start)
            guide->advanceOrFinish();
        else
            guide->close();
        pump();
        EXPECT_FALSE(d.welcomeWindow());
        EXPECT_TRUE(rig.standard->boolFor("welcomed"));
        EXPECT_FALSE(rig.standard->intValue("welcomePage"));
        EXPECT_TRUE(d.controlsWindow());
    }
    ShellRig rig;
    AppDelegate& d = rig.launch();
    auto* guide = qobject_cast<WelcomeView*>(d.welcomeWindow());
    ASSERT_TRUE(guide);
    guide->turnPage(+1);
    d.requestQuit({QuitRequest::From::signal, {}});
    pump();
    EXPECT_FALSE(rig.standard->boolFor("welcomed"));
    EXPECT_EQ(rig.standard->intValue("welcomePage").value_or(-1), 1);
}

TEST(Launch, OpenSettingsOnTheLastPageFinishesTheGuideAndOpensTheSettings) {
    ShellRig rig;
    rig.standard->set("welcomePage", 3);
    AppDelegate& d = rig.make();
    int opened = 0;
    d.openSettings = [&] { ++opened; };
    d.applicationDidFinishLaunching();
    pump();
    auto* guide = qobject_cast<WelcomeView*>(d.welcomeWindow());
    ASSERT_TRUE(guide);
    ASSERT_TRUE(guide->settingsButton()->isEnabled());
    guide->settingsButton()->click();
    pump();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(d.welcomeWindow());
    EXPECT_TRUE(rig.standard->boolFor("welcomed"));
    EXPECT_TRUE(d.controlsWindow());
}

// While a quit waits on the presenter, a copy started meanwhile is answered (the controls come
// forward while no panel shows yet) and ends at once. Once the quit no longer waits, no copy is
// answered: a relaunch lets go of the lock before it starts the new copy, which takes it and stays.
TEST(Launch, AQuitThatWaitsStillAnswersALaterCopyAndARelaunchFreesItsLock) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    AppDelegate& d = rig.launch({"velantrix", "--pretend-asked"});
    Gate gate{.clock = rig.sim.clock};
    d.finishRecording = [&] { return gate.wait(); };
    std::optional<bool> relaunchedStays;
    d.relaunch = [&]() -> std::optional<QString> {
        LaterCopy relaunched;
        relaunchedStays = relaunched.stays;
        return std::nullopt;
    };
    {
        LaterCopy later;
        later.run(0.5);
        EXPECT_EQ(later.stays, false) << "the running copy did not answer";
    }
    ASSERT_TRUE(d.requestQuit({QuitRequest::From::otherProcess, "pid 42"}));
    ASSERT_EQ(gate.entered, 1);
    if (d.controlsWindow()) d.controlsWindow()->close(); // opened by the answer above
    LaterCopy later;
    later.run(0.5);
    EXPECT_EQ(later.stays, false) << "a quit waiting for the recording did not answer";
    EXPECT_TRUE(d.controlsWindow() && d.controlsWindow()->isVisible()) << "nothing came forward";
    EXPECT_FALSE(SingleInstance().claim()) << "the lock went before the copy ended";
    gate.open = true;
    rig.sim.clock->advance(0.2);
    pump();
    EXPECT_EQ(rig.quits, 1);
    EXPECT_EQ(relaunchedStays, true) << "the new copy did not take the lock at once";
}

TEST(Launch, TheCopyThatStaysOffersEarlierRecordingsOnceItKnowsItIsTheOnlyOne) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    AppDelegate& d = rig.make();
    int offers = 0;
    countOffers(d, offers);
    d.applicationDidFinishLaunching();
    pump();
    rig.sim.clock->advance(2.9);
    pump();
    EXPECT_EQ(offers, 0);
    rig.sim.clock->advance(0.2);
    pump();
    EXPECT_EQ(offers, 1);
    EXPECT_FALSE(d.quitting());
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
        // A second request while the recording is being finished waits, unless a signal sends it.
        EXPECT_TRUE(d.requestQuit({QuitRequest::From::session, {}}));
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

// Any quit with captions running and something said shows the transcript's panel first, and the
// program goes once the presenter has answered it. The presenter who starts the program again
// meanwhile is looking for that panel: it comes to the front, wherever the focus went.
TEST(Quit, RunningCaptionsOfferTheTranscriptBeforeTheProgramGoes) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    rig.sim.audioInput->setMicrophones({{"mic-1", "Desk microphone"}}, "mic-1");
    AppDelegate& d = rig.launch();
    d.model().settings().setKeepTranscript(true);
    d.model().settings().setLiveCaptionsOn(true);
    d.model().applySettings();
    const auto hear = [&] {
        for (int i = 0; i < 5; ++i) {
            rig.queues.at("velantrix.captions")->drain();
            pump(1);
        }
    };
    hear();
    ASSERT_TRUE(d.model().captionsRunning());
    ASSERT_TRUE(rig.sim.speech->lastTask());
    rig.sim.speech->lastTask()->deliver({"Thanks for coming", true, std::nullopt});
    hear();

    EXPECT_TRUE(d.requestQuit({QuitRequest::From::signal, {}}));
    rig.sim.clock->advance(0.5);
    pump();
    QFileDialog* panel = transcriptPanel();
    ASSERT_TRUE(panel) << "no transcript panel at the quit";
    EXPECT_FALSE(d.model().captionsRunning());
    rig.sim.clock->advance(5);
    pump();
    EXPECT_EQ(rig.quits, 0);

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    pump();
    ASSERT_NE(QApplication::activeWindow(), panel);
    LaterCopy later;
    later.run(0.5);
    EXPECT_EQ(later.stays, false) << "the quitting copy did not answer";
    pump();
    EXPECT_EQ(QApplication::activeWindow(), panel);
    EXPECT_FALSE(d.controlsWindow() && d.controlsWindow()->isVisible()) << "the controls came over the panel";

    panel->reject();
    pump();
    EXPECT_EQ(rig.quits, 1);
}

// A second signal while a quit waits on a panel (Ctrl+C again, a session that will not wait) ends
// the program at once and loses nothing: an unsaved take is offered at the next launch with its
// subtitles, and what was said is written where the transcript's panel proposed, beside a file of
// that name.
TEST(Quit, ASecondSignalWhileAQuitWaitsOnAPanelEndsItAndLosesNothing) {
    for (const bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "waiting on the movie's panel" : "waiting on the transcript's panel");
        ShellRig rig;
        QTemporaryDir documents, videos;
        auto& panels = *rig.sim.filePanels;
        panels.folders[UserFolder::documents] = documents.path();
        panels.folders[UserFolder::videos] = videos.path();
        rig.standard->set("welcomed", true);
        rig.sim.audioInput->setMicrophones({{"mic-1", "Desk microphone"}}, "mic-1");
        AppDelegate& d = rig.launch();
        const auto serve = [&] {
            for (int i = 0; i < 5; ++i) {
                for (auto& [label, queue] : rig.queues)
                    queue->drain();
                pump(1);
            }
        };
        StageSettings& settings = d.model().settings();
        settings.setKeepTranscript(true);
        settings.setRecordVoice(false);
        settings.setRecordSound(false);
        settings.setLiveCaptionsOn(true);
        d.model().applySettings();
        serve();
        if (recording) {
            d.model().toggleRecording();
            serve();
            ASSERT_TRUE(d.model().isRecording());
        }
        rig.sim.clock->advanceInSteps(2, 1.0 / 30);
        ASSERT_TRUE(rig.sim.speech->lastTask());
        rig.sim.speech->lastTask()->deliver({"Thanks for coming", true, std::nullopt});
        serve();

        panels.holding = true;
        d.requestQuit({QuitRequest::From::signal, {}});
        for (int i = 0; i < 10; ++i) {
            rig.sim.clock->advance(0.2);
            serve();
        }
        QString earlier; // a file of the name the transcript's panel proposes
        if (recording) {
            ASSERT_EQ(panels.panels.size(), 1u) << "no save panel for the movie";
        } else {
            QFileDialog* panel = transcriptPanel();
            ASSERT_TRUE(panel) << "no transcript panel";
            earlier = panel->selectedFiles().value(0);
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("notes of an earlier talk");
        }
        ASSERT_EQ(rig.quits, 0);

        d.requestQuit({QuitRequest::From::signal, {}});
        EXPECT_EQ(rig.quits, 1) << "the second signal did not end the program";
        const QStringList written = QDir(documents.path()).entryList(QDir::Files);
        ASSERT_EQ(written.size(), recording ? 1 : 2) << written.join(", ").toStdString();
        for (const QString& name : written) {
            QFile file(QDir(documents.path()).filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            if (QFileInfo(file).filePath() == earlier)
                EXPECT_EQ(text, "notes of an earlier talk") << "written over a file";
            else
                EXPECT_TRUE(text.contains("Thanks for coming")) << name.toStdString();
        }
        if (auto* panel = transcriptPanel()) panel->reject();

        // The next launch.
        rig.delegate.reset();
        rig.queues.clear();
        panels.locations = {std::nullopt}; // what the gone panel hands its gone owner
        panels.holding = false;
        rig.sim.clock->advance(1);
        serve();
        AppDelegate& next = rig.launch();
        panels.locations = {QDir(videos.path()).filePath("talk.mov")};
        for (int i = 0; i < 20; ++i) {
            rig.sim.clock->advance(0.2);
            serve();
        }
        EXPECT_EQ(next.quitting(), false);
        EXPECT_EQ(panels.panels.size(), recording ? 2u : 0u) << "the take was not offered";
        if (recording) {
            EXPECT_EQ(panels.panels.back().message,
                      "This recording was left unsaved when Velantrix last stopped.");
            EXPECT_TRUE(QFile::exists(QDir(videos.path()).filePath("talk.mov")));
            // Its subtitles came through with it.
            QFile subtitles(QDir(videos.path()).filePath("talk.srt"));
            ASSERT_TRUE(subtitles.open(QIODevice::ReadOnly)) << "no subtitles beside the movie";
            EXPECT_TRUE(QString::fromUtf8(subtitles.readAll()).contains("Thanks for coming"));
        }
        panels.locations.clear();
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
    // After the hint has ended and faded out, the next request only shows it again.
    rig.sim.clock->advance(2.5 + 0.3);
    EXPECT_FALSE(d.quitHintShown());
    EXPECT_FALSE(d.requestQuit({}));
    EXPECT_TRUE(d.quitHintShown());
    // Within the 2.5 s, the second request quits.
    rig.sim.clock->advance(2.0);
    EXPECT_TRUE(d.requestQuit({}));
    pump();
    EXPECT_EQ(rig.quits, 1);
}

// A tray host may come and go while the program runs: the hint and starting the program again
// follow what is there at that moment.
TEST(Quit, WithoutATrayTheHintSaysHowToComeBackAndStartingAgainOpensTheControls) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    rig.standard->set("keepRunningOnQuit", true);
    AppDelegate& d = rig.make();
    bool tray = true;
    d.trayShown = [&] { return tray; };
    d.applicationDidFinishLaunching();
    pump();
    const struct {
        bool tray;
        QString where;
    } cases[] = {
        {true, "Velantrix keeps running in the tray"},
        {false, "Velantrix keeps running; start it again to open the Controls"},
        {true, "Velantrix keeps running in the tray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tray ? "tray" : "no tray");
        tray = c.tray;
        d.openControls();
        EXPECT_FALSE(d.requestQuit({}));
        EXPECT_FALSE(d.controlsWindow()->isVisible());
        EXPECT_EQ(hintLines(), QStringList({c.where, "Press Ctrl+Q again to quit Velantrix"}));
        d.reopen();
        rig.sim.clock->advance(0.3); // its fade
        EXPECT_FALSE(d.quitHintShown()) << "starting again ends the hint";
        EXPECT_TRUE(d.model().stage()->window->isVisible());
        EXPECT_EQ(d.controlsWindow()->isVisible(), !c.tray);
    }
    EXPECT_EQ(rig.quits, 0);
}

// While the hint shows, Ctrl+Q (Ctrl and the key that types "q") is held for the program, so a
// second press quits wherever the focus went; the key goes back when the hint ends, when the
// program is started again, and when it quits.
TEST(Quit, TheQuitKeyIsHeldWhileTheHintShowsAndItsPressQuits) {
    const HotkeyCombo usQ{12, ModifierBit::control};
    const struct {
        const char* what;
        int layoutQ; // the key that types "q", or -1 for a US layout
        bool held;   // another program holds that combination
        bool late;   // the answer comes after the hint ended
    } cases[] = {
        {"held", -1, false, false},
        {"on a layout with q elsewhere", 0, false, false},
        {"held by another program", -1, true, false},
        {"answered after the hint ended", -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomed", true);
        rig.standard->set("keepRunningOnQuit", true);
        const HotkeyCombo quitKey = c.layoutQ < 0 ? usQ : HotkeyCombo{c.layoutQ, ModifierBit::control};
        if (c.layoutQ >= 0) {
            rig.sim.keyNames->setName(usQ.keyCode, "a");
            rig.sim.keyNames->setName(c.layoutQ, "q");
        }
        SimHotkeys& keys = *rig.sim.quitHotkey;
        keys.setHeldByAnotherProgram(quitKey, c.held);
        keys.holdAnswers(c.late);
        LogCapture log;
        AppDelegate& d = rig.launch();
        EXPECT_FALSE(keys.isGrabbed(quitKey)) << "not before the hint";

        EXPECT_FALSE(d.requestQuit({}));
        EXPECT_TRUE(d.quitHintShown()) << "the hint shows whether or not the key is held";
        EXPECT_EQ(keys.isGrabbed(quitKey), !c.held);
        EXPECT_EQ(keys.grabbed().size(), c.held ? 0u : 1u);
        rig.sim.clock->advance(2.6);
        keys.releaseAnswers();
        EXPECT_FALSE(keys.isGrabbed(quitKey)) << "the hint ended";
        EXPECT_EQ(log.lines.filter("Ctrl+Q is not held while the quit hint shows").size(), c.held ? 1 : 0);

        EXPECT_FALSE(d.requestQuit({}));
        EXPECT_EQ(keys.isGrabbed(quitKey), !c.held);
        d.reopen();
        EXPECT_FALSE(keys.isGrabbed(quitKey)) << "started again";

        EXPECT_FALSE(d.requestQuit({}));
        if (c.held) {
            EXPECT_FALSE(keys.press(quitKey));
            EXPECT_TRUE(d.requestQuit({})) << "Ctrl+Q in our own windows still quits";
        } else {
            EXPECT_TRUE(keys.press(quitKey));
        }
        pump();
        EXPECT_EQ(rig.quits, 1);
        EXPECT_FALSE(keys.isGrabbed(quitKey)) << "let go as it quits";
    }
}

// Ctrl+Q is the quit request in every window of ours, whichever widget has the focus, once per
// press; Ctrl+, opens the settings from the controls and the settings window.
TEST(Quit, CtrlQAsksToQuitInEveryWindowAndCtrlCommaOpensTheSettings) {
    const struct {
        const char* what;
        std::function<QWidget*(AppDelegate&)> open;
        bool opensSettings;
    } cases[] = {
        {"controls",
         [](AppDelegate& d) {
             d.openControls();
             return d.controlsWindow();
         },
         true},
        {"settings",
         [](AppDelegate& d) {
             d.showSettings();
             return static_cast<QWidget*>(d.settingsWindow());
         },
         true},
        {"stage", [](AppDelegate& d) { return static_cast<QWidget*>(d.model().stage()->window); }, false},
        {"about",
         [](AppDelegate& d) {
             d.showAbout();
             return d.aboutWindow();
         },
         false},
        {"notes",
         [](AppDelegate& d) {
             NotesWindow& notes = d.model().meetingControl().notes();
             notes.show({QUuid::createUuid(), "Intro", QString("Say hello")});
             return notes.panel();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomed", true);
        rig.standard->set("keepRunningOnQuit", true);
        AppDelegate& d = rig.launch();
        QWidget* window = c.open(d);
        ASSERT_TRUE(window);
        window->activateWindow();
        pump();
        QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(target, Qt::Key_Comma, Qt::ControlModifier);
        pump();
        EXPECT_EQ(d.settingsWindow() && d.settingsWindow()->isVisible(), c.opensSettings);

        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        pump();
        EXPECT_TRUE(d.quitHintShown()) << "not taken as a quit request";
        EXPECT_EQ(rig.quits, 0) << "one press asked twice";
        // A held key repeats; only its first press asks.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, "q", true);
        if (target) QApplication::sendEvent(target, &repeat);
        pump();
        EXPECT_EQ(rig.quits, 0) << "a held key quit";
    }
}

// Starting the program again brings the window it opens out of the taskbar.
TEST(Reopen, TheWindowItOpensComesBackFromTheTaskbar) {
    const struct {
        const char* what;
        bool tray, welcome;
        std::function<QWidget*(AppDelegate&)> window;
    } cases[] = {
        {"controls without a tray", false, false,
         [](AppDelegate& d) {
             d.openControls();
             return d.controlsWindow();
         }},
        {"stage with a tray", true, false,
         [](AppDelegate& d) { return static_cast<QWidget*>(d.model().stage()->window); }},
        {"welcome guide", true, true, [](AppDelegate& d) { return d.welcomeWindow(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomed", !c.welcome);
        AppDelegate& d = rig.make();
        d.trayShown = [&] { return c.tray; };
        d.applicationDidFinishLaunching();
        pump();
        QWidget* w = c.window(d);
        ASSERT_TRUE(w);
        w->showMinimized();
        pump();
        ASSERT_TRUE(w->windowState() & Qt::WindowMinimized);
        d.reopen();
        pump();
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(w->windowState() & Qt::WindowMinimized);
        EXPECT_TRUE(QTest::qWaitForWindowActive(w, 1000));
    }
}

// Started by hand without a tray, the controls window opens at once with the keyboard; only the
// launch at login waits a few seconds for a tray host that starts with the session.
TEST(Launch, WithoutATrayTheControlsOpenAtOnceUnlessStartedAtLogin) {
    const struct {
        const char* what;
        QStringList arguments;
        bool atOnce;
    } cases[] = {
        {"by hand", {"velantrix"}, true},
        {"at login", {"velantrix", LoginItem::kAtLoginFlag}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRig rig;
        rig.standard->set("welcomed", true);
        AppDelegate& d = rig.make(c.arguments, false);
        d.trayShown = [] { return false; };
        d.applicationDidFinishLaunching();
        pump();
        EXPECT_EQ(d.controlsWindow() && d.controlsWindow()->isVisible(), c.atOnce);
        rig.sim.clock->advance(5.1);
        pump();
        ASSERT_TRUE(d.controlsWindow());
        EXPECT_TRUE(d.controlsWindow()->isVisible());
        EXPECT_EQ(d.controlsWindow()->testAttribute(Qt::WA_ShowWithoutActivating), !c.atOnce);
    }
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

TEST(Tray, TakeEverythingOffStageAlsoEndsFollowFocus) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    const RunningApplication editor = rig.sim.desktop->addApplication("org.editor", "Editor");
    rig.sim.desktop->addWindow(editor, "Notes", {100, 100, 640, 480}, Qt::gray);
    AppDelegate& d = rig.launch({"velantrix"}, false);
    AppModel& m = d.model();
    await(m.reloadSources());
    await(m.show(m.windowSources().value(0)));
    m.toggleFollow();
    pump();
    ASSERT_TRUE(m.following());
    ASSERT_TRUE(m.current());
    d.rebuildTrayMenu();
    QAction* off = nullptr;
    for (QAction* a : d.trayMenu()->actions())
        if (a->text() == "Take Everything Off Stage") off = a;
    ASSERT_TRUE(off);
    off->trigger();
    pump();
    EXPECT_FALSE(m.following());
    EXPECT_FALSE(m.current());
    // Follow focus would have put the window back on stage by now.
    rig.sim.clock->advance(1.0);
    pump();
    EXPECT_FALSE(m.current());
}

// The hint fades out over a quarter second after its 2.5 s, or goes at once with Reduce Motion.
TEST(Quit, TheHintFadesOutUnlessReduceMotionIsOn) {
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        ShellRig rig;
        rig.sim.reduceMotion->setOn(reduce);
        rig.standard->set("welcomed", true);
        rig.standard->set("keepRunningOnQuit", true);
        AppDelegate& d = rig.launch();
        EXPECT_FALSE(d.requestQuit({}));
        rig.sim.clock->advance(2.5 + 0.1);
        EXPECT_EQ(d.quitHintShown(), !reduce);
        rig.sim.clock->advance(0.2);
        EXPECT_FALSE(d.quitHintShown());
    }
}

// A settings write that fails is told on the status line; one malformed entry costs only itself.
TEST(Launch, SettingsFailuresReachTheStatusLine) {
    ShellRig rig;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("%1.json").arg(kStandardSuite));
    Platform platform = rig.sim.platform();
    {
        auto write = std::make_shared<FileDefaultsSuites>(folder.path(), kStandardSuite);
        write->standard()->set("welcomed", true);
        write->standard()->set("keepRunningOnQuit", true);
        ASSERT_TRUE(write->standard()->flush());
    }
    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    QByteArray bytes = stored.readAll();
    stored.close();
    // The second entry's value loses its type tag.
    const int at = bytes.indexOf("keepRunningOnQuit");
    ASSERT_GE(at, 0);
    const int open = bytes.indexOf('[', at);
    const int close = bytes.indexOf(']', open);
    ASSERT_GT(open, 0);
    bytes.replace(open, close - open + 1, "\"typo\"");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write(bytes);
    stored.close();

    platform.defaults = std::make_shared<FileDefaultsSuites>(folder.path(), kStandardSuite);
    auto standard = platform.defaults->standard();
    rig.delegate = std::make_unique<AppDelegate>(platform, Services::make(platform), QStringList{"velantrix"},
                                                 standard, true, nullptr);
    rig.delegate->applicationDidFinishLaunching();
    pump();
    EXPECT_TRUE(standard->boolFor("welcomed")) << "the readable entry stays";
    EXPECT_EQ(
        rig.delegate->model().errorMessage(),
        QStringLiteral("Velantrix couldn't read one of its settings and uses the default there. The file "
                       "as it was is kept as %1.")
            .arg(file + ".broken"));

    // The folder turns into a file: the next write fails.
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::remove(file + ".broken"));
    ASSERT_TRUE(QDir(folder.path()).removeRecursively());
    QFile blocker(folder.path());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    standard->set("welcomePage", 1);
    EXPECT_FALSE(standard->flush());
    pump();
    EXPECT_EQ(rig.delegate->model().errorMessage(),
              QStringLiteral("Velantrix couldn't save its settings. It tries again with the next change."));
}

// Without a global menu bar the commands live on the controls window and in the tray menu.
TEST(Menus, TheControlsWindowAndTheTrayCarryTheCommands) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    AppDelegate& d = rig.launch();
    d.openControls();
    auto* bar = d.controlsWindow()->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QStringList menus;
    for (QAction* a : bar->actions())
        menus << a->text();
    EXPECT_EQ(menus, QStringList({"Velantrix", "Stage", "Effects", "Window", "Help"}));
    if (!d.trayMenu()) return; // no tray host on this platform
    for (int i = 0; i < 2; ++i) {
        d.rebuildTrayMenu();
        QStringList submenus;
        for (QAction* a : d.trayMenu()->actions())
            if (a->menu()) submenus << a->text();
        EXPECT_EQ(submenus, QStringList({"Stage", "Effects"})) << "rebuilt " << i;
    }
    EXPECT_EQ(d.trayMenu()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2)
        << "no submenu piles up";
}

// The controls window's application menu: About, the updater, Settings with Ctrl+, and Quit with
// Ctrl+Q, which asks as Ctrl+Q always did (keeping running applies).
TEST(Menus, TheVelantrixMenuShowsAboutOpensSettingsAndQuitsWithItsKeys) {
    ShellRig rig;
    rig.standard->set("welcomed", true);
    rig.standard->set("keepRunningOnQuit", true);
    AppDelegate& d = rig.launch();
    d.openControls();
    QWidget* controls = d.controlsWindow();
    QMenu* menu = nullptr;
    for (QAction* a : controls->findChild<QMenuBar*>()->actions())
        if (a->text() == "Velantrix") menu = a->menu();
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction* a : menu->actions())
        items << (a->isSeparator() ? "-" : a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString()));
    EXPECT_EQ(items, QStringList({"About Velantrix", "Check for Updates…", "-", "Settings… Ctrl+,", "-",
                                  "Quit Velantrix Ctrl+Q"}));

    menu->actions()[0]->trigger();
    auto* about = qobject_cast<QMessageBox*>(d.aboutWindow());
    ASSERT_TRUE(about && about->isVisible());
    EXPECT_EQ(about->text(), "Velantrix");
    EXPECT_EQ(about->informativeText(), "Version " + d.updates().currentVersion());
    EXPECT_FALSE(d.updates().currentVersion().isEmpty());
    menu->actions()[0]->trigger();
    EXPECT_EQ(d.aboutWindow(), about) << "one About window";
    about->close();

    // The keys reach the window, each bound once (Qt ignores a key bound twice).
    auto press = [&](Qt::Key key) {
        controls->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controls));
        QTest::keyClick(controls, key, Qt::ControlModifier);
        pump();
    };
    press(Qt::Key_Comma);
    ASSERT_TRUE(d.settingsWindow());
    EXPECT_TRUE(d.settingsWindow()->isVisible());
    press(Qt::Key_Q);
    EXPECT_TRUE(d.quitHintShown());
    EXPECT_FALSE(d.settingsWindow()->isVisible());
    EXPECT_EQ(rig.quits, 0);
    // Chosen while the hint is armed, the menu's Quit quits.
    menu->actions().last()->trigger();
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
    EXPECT_TRUE(window->findChild<LookTab*>()->loginItem()) << "the look tab drives the autostart entry";
    d.showSettings(QStringLiteral("privacy"));
    EXPECT_EQ(d.settingsWindow(), window);
    EXPECT_EQ(window->currentTag(), "privacy");
    EXPECT_EQ(rig.standard->stringValue("settingsTab"), "privacy");
}

TEST(Settings, TheGuidesOpenSettingsOpensTheSettingsWindow) {
    ShellRig rig;
    rig.standard->set("welcomePage", 3);
    AppDelegate& d = rig.make();
    d.applicationDidFinishLaunching();
    pump();
    auto* guide = qobject_cast<WelcomeView*>(d.welcomeWindow());
    ASSERT_TRUE(guide);
    guide->settingsButton()->click();
    pump();
    ASSERT_TRUE(d.settingsWindow());
    EXPECT_TRUE(d.settingsWindow()->isVisible());
}
