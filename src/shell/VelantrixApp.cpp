#include "shell/VelantrixApp.h"

#include "shell/AppDelegate.h"
#include "core/AppModel.h"
#include "core/Services.h"
#include "shell/CommandLine.h"
#include "shell/SingleInstance.h"
#include "shell/Updates.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/settings/CaptionLanguageMenu.h"
#include "render/PanelRender.h"
#include "render/SceneRender.h"
#include "render/StageRender.h"
#include "render/TabProbe.h"
#include "platform/desktop/LinuxPlatform.h"
#include "base/AppId.h"
#include "base/Clock.h"
#include "base/DefaultsSuites.h"
#include "base/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>
#include <cstdio>

namespace vx {

namespace {

void printError(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Render modes draw without a display: Qt's offscreen platform with one 1920x1080 screen,
// chosen before the application object exists.
bool prepareOffscreen() {
    const QString folder = makePrivateTempFolder("velantrix-render");
    if (folder.isEmpty()) return false;
    const QString config = QDir(folder).filePath("screens.json");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(R"({"screens":[{"name":"stage","x":0,"y":0,"width":1920,"height":1080,)"
            R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

void setIdentity() {
    QCoreApplication::setOrganizationDomain("velantrix.app");
    QCoreApplication::setApplicationName("Velantrix");
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
}

FileDefaultsSuites userSuites() {
    const QString config =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath("velantrix");
    return FileDefaultsSuites(config, QString::fromLatin1(kStandardSuite));
}

// The control panel for the tray drop-down or the controls window. The panel may outlive its
// delegate while the program quits, so each hook holds the delegate weakly.
QWidget* makeControlPanel(AppDelegate& owner, bool inWindow) {
    AppDelegate* delegate = &owner;
    const Lifetime::Token alive = owner.lifetime();
    AppModel& model = owner.model();
    PanelHooks hooks;
    hooks.openSettings = [delegate, alive] {
        if (alive) delegate->showSettings();
    };
    hooks.manageProfiles = [delegate, alive] {
        if (alive) delegate->showProfileSettings();
    };
    hooks.openControls = [delegate, alive] {
        if (alive) delegate->openControls();
    };
    hooks.bringStageForward = [delegate, alive] {
        if (alive) delegate->bringStageForward();
    };
    hooks.checkForUpdates = [delegate, alive] {
        if (alive) delegate->updates().checkForUpdates();
    };
    hooks.showWelcome = [delegate, alive] {
        if (alive) delegate->showWelcome();
    };
    // The power button quits whatever "Keep Running After Ctrl+Q" says: a plain quit, as the
    // session's is, which still finishes a running recording first.
    hooks.quit = [delegate, alive] {
        if (alive)
            delegate->requestQuit({QuitRequest::From::session, {}});
        else
            QCoreApplication::quit();
    };
    hooks.toggleFollow = [&model] { model.toggleFollow(); };
    hooks.captionLanguageMenu = [](AppModel& m) -> QWidget* { return new CaptionLanguageMenu(m); };
    auto* panel = new ControlPanelView(model, std::move(hooks), inWindow);
    if (!inWindow) {
        panel->setFixedHeight(ControlPanelView::kMenuHeight);
        QPointer<ControlPanelView> guard(panel);
        panel->context().hooks.dismiss = [guard] {
            if (guard) guard->window()->hide();
        };
    }
    return panel;
}

// Says how to get a desktop when there is none; Qt would abort without one.
bool hasDisplay() {
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        return true;
    printError("Velantrix needs an X11 desktop, and DISPLAY is not set. Start it from your desktop session, "
               "or try it in a private test desktop: scripts/desktop-session --tray build/velantrix");
    return false;
}

QtMessageHandler qtMessages = nullptr;

// Qt notes that it made up a runtime folder when the session gives none (a cron job, a CI
// container). The render modes draw off screen and need no session, so a successful run stays
// silent there; every other message goes on as before.
void renderMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, "
                                                                 "defaulting to ")))
        return;
    qtMessages(type, context, message);
}

int runMode(const LaunchPlan& plan, int argc, char** argv) {
    qtMessages = qInstallMessageHandler(renderMessages);
    // No mode shows a window; the probe opens an X connection of its own.
    if (!prepareOffscreen()) {
        printError("render failed: could not create a private temporary folder");
        return 1;
    }
    QApplication app(argc, argv);
    setIdentity();
    if (plan.mode == LaunchMode::probeTabs) return probeTabs();
    auto suites = userSuites();
    auto appDefaults = chooseAppDefaults(plan, suites);
    if (!appDefaults) {
        printError("render failed: could not create a private settings suite");
        return 1;
    }
    if (plan.mode == LaunchMode::renderPanel) return renderPanel(app.arguments(), appDefaults);
    if (plan.mode == LaunchMode::renderStage) return renderStage(app.arguments(), appDefaults);
    if (plan.mode == LaunchMode::renderScene) return SceneRenderer::run(app.arguments());
    printError(QStringLiteral("Velantrix: %1 is not available in this build yet").arg(modeFlag(plan.mode)));
    return 1;
}

} // namespace

int launchFromCommandLine(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const LaunchPlan plan = planLaunch(args);
    if (plan.mode != LaunchMode::application) return runMode(plan, argc, argv);

    if (!hasDisplay()) return 1;
    QApplication app(argc, argv);
    setIdentity();
    app.setQuitOnLastWindowClosed(false); // closing the last window never quits
    // Decided before anything is made: a later copy shows no window, takes no key and touches
    // none of the settings the running copy writes.
    auto instance = std::make_unique<SingleInstance>();
    if (!QCoro::waitFor(instance->takeTurn(std::make_shared<SystemClock>()))) return 0;
    Platform platform = makeLinuxPlatform();
    auto appDefaults = chooseAppDefaults(plan, *platform.defaults);
    if (!appDefaults) {
        printError("Velantrix: could not create a private settings suite for this run");
        return 1;
    }
    // The composition root: every process-wide object is made here and handed down.
    Services services = Services::make(platform);
    AppDelegate delegate(platform, services, args, appDefaults, plan.headless, makeControlPanel);
    delegate.adoptInstance(std::move(instance));
    delegate.applicationDidFinishLaunching();
    const int status = app.exec();
    Defaults::flushAll();
    return status;
}

} // namespace vx
