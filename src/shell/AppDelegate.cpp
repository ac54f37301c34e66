#include "shell/AppDelegate.h"
#include "base/LogCategories.h"

#include "core/AppModel.h"
#include "shell/LoginItem.h"
#include "shell/QuitSignals.h"
#include "shell/SingleInstance.h"
#include "shell/Updates.h"
#include "controls/MenuText.h"
#include "controls/Motion.h"
#include "ui/panel/StageCommands.h"
#include "controls/SymbolIcon.h"
#include "controls/Theme.h"
#include "platform/KeyPositions.h"
#include "base/Defaults.h"
#include "base/TraceLog.h"
#include "recording/StageRecorder.h"
#include "stage/StageWindowController.h"
#include "ui/welcome/WelcomeView.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QThread>
#include <QVBoxLayout>
#include <QPainter>
#include <QPen>

namespace vx {

namespace {

constexpr const char* kControlsFrame = "VelantrixControls";

// The program's mark: the tray icon, and the picture of the About window.
QIcon programIcon() {
    return SymbolIcon::icon(QStringLiteral("movieclapper.fill"), QColor(0xE8, 0xAC, 0x3A));
}

QString boolText(bool b) {
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Calls `fn` when the watched window is about to close, and saves its frame on moves.
class WindowWatcher : public QObject {
public:
    WindowWatcher(QWidget* w, std::function<void()> onClose, std::function<void()> onFrame)
        : QObject(w), onClose_(std::move(onClose)), onFrame_(std::move(onFrame)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close && onClose_) onClose_();
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && onFrame_) onFrame_();
        return false;
    }

private:
    std::function<void()> onClose_;
    std::function<void()> onFrame_;
};

// Shown, out of the taskbar and in front; with the keyboard when `focus`.
void bringOut(QWidget* w, bool focus = true) {
    if (w->windowState() & Qt::WindowMinimized) w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    if (focus) w->activateWindow();
}

// Ctrl and the key that types "q" in the layout in use, where Qt finds Ctrl+Q; on a layout
// without one, the key that types it on a US keyboard.
HotkeyCombo quitKeyCombo(const KeyNames& names) {
    const KeyPosition* us = nullptr;
    for (const KeyPosition& k : KeyPositions::all()) {
        if (names.layoutName(k.keyCode).value_or(QString()).compare(QLatin1String("q"),
                                                                    Qt::CaseInsensitive) == 0)
            return {k.keyCode, ModifierBit::control};
        if (QLatin1String(k.usName) == QLatin1String("q")) us = &k;
    }
    return {us ? us->keyCode : 0, ModifierBit::control};
}

} // namespace

// The small panel that says the program stays in the tray. Never shared, never takes input.
class QuitHint : public QWidget {
public:
    QuitHint()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
        setWindowTitle(QStringLiteral("Velantrix (not for sharing)"));
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(26, 16, 26, 16);
        layout->setSpacing(4);
        first = new QLabel;
        auto* second = new QLabel(QStringLiteral("Press Ctrl+Q again to quit Velantrix"));
        for (auto* l : {first, second}) {
            l->setTextFormat(Qt::PlainText);
            l->setAlignment(Qt::AlignHCenter);
            layout->addWidget(l);
        }
        QFont f1 = first->font();
        f1.setPointSizeF(13 * 0.75);
        first->setFont(f1);
        first->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7)"));
        QFont f2 = second->font();
        f2.setPixelSize(17);
        f2.setWeight(QFont::DemiBold);
        second->setFont(f2);
        second->setStyleSheet(QStringLiteral("color: white"));
        sayWhereItRuns(true);
    }

    // Without a tray host there is no icon to come back to: starting the program again is the
    // way back to the controls.
    void sayWhereItRuns(bool tray) {
        first->setText(tray ? QStringLiteral("Velantrix keeps running in the tray")
                            : QStringLiteral("Velantrix keeps running; start it again to open the Controls"));
        adjustSize();
    }

    ControlAnimation fade{this};

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setBrush(QColor(30, 30, 32, 235));
        p.setPen(QPen(QColor(255, 255, 255, 31), 1));
        p.drawRoundedRect(r, 14, 14);
    }

private:
    QLabel* first;
};

AppDelegate::AppDelegate(Platform platform, Services services, QStringList arguments,
                         std::shared_ptr<Defaults> appDefaults, bool headless, PanelFactory panelFactory)
    : platform_(platform), arguments_(arguments), headless_(headless), panelFactory_(std::move(panelFactory)),
      model_(std::make_unique<AppModel>(std::move(platform), std::move(services), std::move(arguments),
                                        std::move(appDefaults))),
      updates_(std::make_unique<Updates>(Updates::Options{.clock = platform_.clock})),
      standard_(platform_.defaults->standard()) {
    connect(updates_.get(), &Updates::resultReady, this,
            [](const UpdateCheck& result) { showUpdateCheck(result); });
    finishRecording = [this]() -> QCoro::Task<> { co_await model_->finishBeforeQuit(); };
    offerInterruptedRecordings = [this]() -> QCoro::Task<> { co_await model_->recording().offerInterrupted(); };
    relaunch = &relaunchProgram;
    openSettings = [this] { showSettings(); };
    trayShown = [this] { return tray_ && QSystemTrayIcon::isSystemTrayAvailable(); };
}

AppDelegate::~AppDelegate() {
    // The model's last save may fail while it goes; nobody is left to tell.
    if (standard_) disconnect(standard_.get(), nullptr, this, nullptr);
    delete controls_.data();
    delete settings_.data();
    delete welcome_.data();
    delete panel_.data();
    delete about_.data();
}

void AppDelegate::adoptInstance(std::unique_ptr<SingleInstance> instance) {
    instance_ = std::move(instance);
}

void AppDelegate::applicationDidFinishLaunching() {
    if (!instance_) {
        instance_ = std::make_unique<SingleInstance>();
        instance_->claim();
    }
    connect(instance_.get(), &SingleInstance::activateRequested, this, &AppDelegate::reopen);
    connect(instance_.get(), &SingleInstance::quitRequested, this, [this](const QString& requester) {
        requestQuit({QuitRequest::From::otherProcess, requester});
    });
    standard_->remove(QStringLiteral("sectionClosed.sources"));
    model_->start();
    // The presenter would otherwise only find out from missing settings.
    if (const QString aside = standard_->brokenFileKeptAt(); aside.isEmpty()) {
    } else if (const QStringList skipped = standard_->skippedKeys(); skipped.isEmpty()) {
        model_->setErrorMessage(
            QStringLiteral("Velantrix couldn't read its settings and started with the defaults. "
                           "The unreadable file was kept as %1.")
                .arg(aside));
    } else {
        // Only the malformed entries fell back; the rest of the file was read.
        const QString which = skipped.size() == 1 ? QStringLiteral("one of its settings")
                                                  : QStringLiteral("%1 of its settings").arg(skipped.size());
        model_->setErrorMessage(QStringLiteral("Velantrix couldn't read %1 and uses the default there. "
                                               "The file as it was is kept as %2.")
                                    .arg(which, aside));
    }
    connect(standard_.get(), &Defaults::saveFailed, this, [this](const QString& reason) {
        trace(QStringLiteral("settings not saved: %1").arg(reason));
        model_->setErrorMessage(QStringLiteral("Velantrix couldn't save its settings. It tries again with "
                                               "the next change."));
    });

    // What an earlier run left is offered once the launch has settled.
    platform_.clock->schedule(SingleInstance::kCheckDelayMs / 1000.0, [this, alive = lifetime_.token()] {
        if (alive && !quitting_ && offerInterruptedRecordings)
            spawn(offerInterruptedRecordings(), "interrupted recordings");
    });
    signals_ = std::make_unique<QuitSignals>();
    connect(signals_.get(), &QuitSignals::quitRequested, this, [this] {
        requestQuit({QuitRequest::From::signal, {}});
    });
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this, [this] {
            requestQuit({QuitRequest::From::session, {}});
        });

    updates_->useSettings(standard_);
    updates_->start();

    const bool welcomed = standard_->boolFor(QStringLiteral("welcomed"));
    const qint64 page = standard_->intValue(QStringLiteral("welcomePage")).value_or(0);
    trace(QStringLiteral("launch welcomed=%1 page=%2").arg(boolText(welcomed)).arg(page));
    const bool resume = standard_->boolFor(QStringLiteral("welcomeResume"));
    standard_->remove(QStringLiteral("welcomeResume"));

    qApp->installEventFilter(this);
    // The service holds no other key.
    connect(platform_.quitHotkey.get(), &GlobalHotkeys::pressed, this, [this] { requestQuit({}); });

    if (!headless_) setUpTray();
    if (resume || !welcomed || arguments_.contains(QStringLiteral("--show-welcome"))) showWelcome();
    if (!headless_) openControlsWithoutTray();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // A key reaches the window first, then its focus widget: only the widget's turn counts.
    if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    std::function<void()> action;
    if (key->key() == Qt::Key_Q)
        action = [this] { requestQuit({}); };
    else if (key->key() == Qt::Key_Comma && (window == controls_ || window == settings_))
        action = [this] { showSettings(); };
    else
        return false;
    // Taken at the override, so the menu item showing the same key does not fire as well.
    if (type == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (!key->isAutoRepeat()) action();
    return true;
}

// --- tray --------------------------------------------------------------------------------------

void AppDelegate::setUpTray() {
    tray_ = new QSystemTrayIcon(programIcon(), this);
    tray_->setToolTip(QStringLiteral("Velantrix"));
    trayMenu_ = new QMenu();
    connect(trayMenu_, &QMenu::aboutToShow, this, &AppDelegate::rebuildTrayMenu);
    rebuildTrayMenu();
    tray_->setContextMenu(trayMenu_);
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePanel();
    });
    tray_->show();
}

void AppDelegate::openControlsWithoutTray() {
    if (trayShown()) return;
    // Started by hand, the presenter waits for it. An open guide keeps the keyboard.
    if (!arguments_.contains(QLatin1String(LoginItem::kAtLoginFlag))) {
        openControls(!welcome_);
        return;
    }
    // At login a host started with the session may appear a moment after us: look again for a
    // few seconds.
    trayLook_ = std::make_unique<Timer>(platform_.clock);
    auto checks = std::make_shared<int>(0); // the timer runs a copy of its callback each time
    trayLook_->start(1.0, true, [this, checks, alive = lifetime_.token()] {
        if (!alive || (!trayShown() && ++*checks < 5)) return;
        trayLook_->stop();
        // By now the presenter may be typing elsewhere: open without the keyboard.
        if (!trayShown()) openControls(false);
    });
}

void AppDelegate::rebuildTrayMenu() {
    if (!trayMenu_) return;
    trayMenu_->clear();
    qDeleteAll(trayMenu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    // Titles come from other programs: no mnemonics, and bounded.
    auto add = [this](const QString& title) {
        return trayMenu_->addAction(menuText(cutMenuTitle(title)));
    };
    connect(add(QStringLiteral("Open Controls")), &QAction::triggered, this, &AppDelegate::togglePanel);
    trayMenu_->addSeparator();
    const AppModel& m = *model_;
    if (m.current()) {
        add(QStringLiteral("On stage: ") + m.current()->title)->setEnabled(false);
        trayMenu_->addSeparator();
    }
    auto group = [&](const QString& name, const QList<StageSource>& list, bool windows) {
        if (list.isEmpty()) return;
        trayMenu_->addSection(name);
        for (const auto& s : list.mid(0, 25)) {
            QString title = s.title;
            if (windows && !s.detail.isEmpty())
                title += QStringLiteral(" (") + s.detail + QStringLiteral(")");
            QAction* a = add(title);
            a->setCheckable(true);
            a->setChecked(m.current() && m.current()->id == s.id);
            const QString id = s.id;
            connect(a, &QAction::triggered, this, [this, id] {
                for (const auto& src : model_->sources())
                    if (src.id == id) {
                        spawn(model_->show(src), "show");
                        return;
                    }
            });
        }
    };
    group(QStringLiteral("Screens"), m.displaySources(), false);
    group(QStringLiteral("Windows"), m.windowSources(), true);
    trayMenu_->addSeparator();
    QAction* off = add(QStringLiteral("Take Everything Off Stage"));
    off->setEnabled(m.current().has_value());
    connect(off, &QAction::triggered, this,
            [this] { spawn(model_->takeEverythingOffStage(), "take everything off stage"); });
    connect(add(QStringLiteral("Put Stage Window First in Share List")), &QAction::triggered, this,
            [this] { model_->bringStageForward(); });
    connect(add(QStringLiteral("Open Controls as a Window")), &QAction::triggered, this,
            [this] { openControls(); });
    connect(add(QStringLiteral("Show the Welcome Guide")), &QAction::triggered, this,
            &AppDelegate::showWelcome);
    trayMenu_->addSeparator();
    commands().addSubmenus(*trayMenu_);
    trayMenu_->addSeparator();
    QAction* quit = add(QStringLiteral("Quit Velantrix"));
    quit->setShortcut(QKeySequence::Quit);
    connect(quit, &QAction::triggered, this, [this] { requestQuit({}); });
}

StageCommands& AppDelegate::commands() {
    if (!commands_) {
        StageCommands::Hooks hooks;
        hooks.checkForUpdates = [this, alive = lifetime_.token()] {
            if (alive && updates_) updates_->checkForUpdates();
        };
        hooks.showWelcome = [this, alive = lifetime_.token()] {
            if (alive) showWelcome();
        };
        hooks.about = [this, alive = lifetime_.token()] {
            if (alive) showAbout();
        };
        hooks.openSettings = [this, alive = lifetime_.token()] {
            if (alive) showSettings();
        };
        // The same request as Ctrl+Q anywhere else: keeping running after it applies.
        hooks.quit = [this, alive = lifetime_.token()] {
            if (alive) requestQuit({});
        };
        commands_ = new StageCommands(*model_, std::move(hooks), this);
    }
    return *commands_;
}

void AppDelegate::togglePanel() {
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
        return;
    }
    if (!panel_) {
        panel_ = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        panel_->setObjectName(QStringLiteral("panel"));
        // The press that closes the panel is not passed on: on the tray icon it would open the
        // panel again at once.
        panel_->setAttribute(Qt::WA_NoMouseReplay);
        auto* layout = new QVBoxLayout(panel_);
        layout->setContentsMargins(0, 0, 0, 0);
        if (panelFactory_) layout->addWidget(panelFactory_(*this, false));
        panel_->setFixedHeight(640);
        panel_->adjustSize();
    }
    // Anchored under the tray icon when its place is known, else at the pointer; kept on screen.
    const QRect icon = tray_ ? tray_->geometry() : QRect();
    const QPoint anchor = icon.isValid() && !icon.isEmpty() ? icon.bottomLeft() : QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(anchor);
    if (!screen) screen = QGuiApplication::primaryScreen();
    QRect r(anchor, panel_->size());
    if (screen) {
        const QRect avail = screen->availableGeometry();
        r.moveLeft(std::clamp(r.left(), avail.left(), std::max(avail.left(), avail.right() - r.width() + 1)));
        r.moveTop(std::clamp(r.top(), avail.top(), std::max(avail.top(), avail.bottom() - r.height() + 1)));
    }
    panel_->move(r.topLeft());
    panel_->show();
}

// --- windows -----------------------------------------------------------------------------------

void AppDelegate::showWelcome() {
    trace(QStringLiteral("showWelcome"));
    if (!welcome_) {
        WelcomeView::Actions actions;
        actions.done = [this, alive = lifetime_.token()] {
            if (alive) finishWelcome();
        };
        actions.openUrl = [](const QString& address) { QDesktopServices::openUrl(QUrl(address)); };
        if (openSettings)
            actions.openSettings = [this, alive = lifetime_.token()] {
                if (alive && openSettings) openSettings();
            };
        // The guide clamps the stored page itself.
        auto* w = new WelcomeView(*model_, model_->services().telemetry.get(), standard_,
                                  standard_->intValue(QStringLiteral("welcomePage")).value_or(0),
                                  std::nullopt, std::move(actions));
        w->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
        // A dialog of the whole application (transient for none of its windows): the window
        // manager keeps it in front of every other window of ours, not of other programs, until it
        // closes, with its title bar and taskbar entry. Qt sets the type only on a native window
        // that exists already.
        w->winId();
        w->setAttribute(Qt::WA_X11NetWmWindowTypeDialog);
        w->setObjectName(QStringLiteral("welcome"));
        w->setWindowTitle(QStringLiteral("Welcome to Velantrix"));
        model_->services().theme->attach(w);
        new WindowWatcher(w,
                          [this] {
                              welcomeFinished_ = true; // the close button counts as finishing the guide
                              QTimer::singleShot(0, this, &AppDelegate::welcomeClosed);
                          },
                          {});
        welcome_ = w;
        if (QScreen* s = QGuiApplication::primaryScreen())
            w->move(s->availableGeometry().center() - w->rect().center());
    }
    bringOut(welcome_);
}

void AppDelegate::finishWelcome() {
    welcomeFinished_ = true;
    if (welcome_) welcome_->close();
}

void AppDelegate::welcomeClosed() {
    trace(QStringLiteral("welcome closing, quitting=%1").arg(boolText(quitting_)));
    if (welcome_) welcome_->deleteLater();
    welcome_ = nullptr;
    if (!welcomeFinished_ || quitting_) return;
    welcomeFinished_ = false;
    standard_->set(QStringLiteral("welcomed"), true);
    standard_->remove(QStringLiteral("welcomePage"));
    QTimer::singleShot(0, this, [this] { openControls(); });
}

void AppDelegate::showSettings(const QString& tag) {
    madeSettings().open(tag);
}

void AppDelegate::showProfileSettings() {
    madeSettings().openOnProfiles();
}

SettingsView& AppDelegate::madeSettings() {
    if (!settings_)
        settings_ =
            new SettingsView(*model_, standard_, nullptr, [] { return std::make_unique<LoginItem>(); });
    return *settings_;
}

void AppDelegate::showAbout() {
    if (!about_) {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("About Velantrix"),
                                    QStringLiteral("Velantrix"), QMessageBox::Ok);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(QStringLiteral("Version %1").arg(updates_->currentVersion()));
        box->setIconPixmap(programIcon().pixmap(64, 64));
        // Wide enough that the window manager shows the whole title.
        box->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: 200px; }"));
        model_->services().theme->attach(box);
        about_ = box;
    }
    bringOut(about_);
}

void AppDelegate::openControls(bool takeFocus) {
    if (!controls_) {
        auto* w = new QWidget(nullptr, Qt::Window);
        w->setObjectName(QStringLiteral("control"));
        w->setWindowTitle(QStringLiteral("Velantrix Controls"));
        auto* layout = new QVBoxLayout(w);
        layout->setContentsMargins(0, 0, 0, 0);
        if (panelFactory_) layout->addWidget(panelFactory_(*this, true));
        layout->setMenuBar(commands().makeMenuBar(w));
        w->setMinimumSize(400, 520);
        w->setMaximumSize(400, 4000);
        w->resize(400, 700);
        const auto saved = standard_->dataValue(QLatin1String(kControlsFrame));
        if (!saved || !w->restoreGeometry(*saved)) {
            if (QScreen* s = QGuiApplication::primaryScreen())
                w->move(s->availableGeometry().center() - w->rect().center());
        }
        QPointer<QWidget> guard(w);
        new WindowWatcher(w, {}, [this, guard] {
            if (guard && guard->isVisible())
                standard_->set(QLatin1String(kControlsFrame), guard->saveGeometry());
        });
        controls_ = w;
    }
    controls_->setAttribute(Qt::WA_ShowWithoutActivating, !takeFocus);
    bringOut(controls_, takeFocus);
    // An open guide stays in front, also where the window manager ignores its type.
    if (welcome_ && welcome_->isVisible()) welcome_->raise();
}

void AppDelegate::bringStageForward() {
    quitHintEnd_.reset();
    quitArmedUntil_.reset();
    releaseQuitKey();
    hideQuitHint();
    if (StageWindowController* stage = model_->stage()) {
        stage->show();
        bringOut(stage->window);
        model_->checkStageOutOfSight(false);
    }
}

void AppDelegate::reopen() {
    trace(QStringLiteral("reopen, welcome open=%1").arg(boolText(welcome_ != nullptr)));
    // The panel a quit waits on may be behind another window.
    if (QWidget* panel = quitting_ ? QApplication::activeModalWidget() : nullptr) {
        bringOut(panel);
        return;
    }
    if (welcome_) {
        bringOut(welcome_);
        return;
    }
    bringStageForward();
    // With no tray icon, starting the program again is the presenter's only way back to the panel.
    if (!trayShown()) openControls();
}

// --- quitting ----------------------------------------------------------------------------------

bool AppDelegate::keepsRunningOnQuit() const {
    return standard_->boolValue(QStringLiteral("keepRunningOnQuit")).value_or(false);
}

bool AppDelegate::requestQuit(const QuitRequest& request) {
    // A quit already under way (finishing a recording, say) goes on as it is: later requests wait
    // for it. A signal is the exception: a second Ctrl+C, or a session that will not wait, ends the
    // program now, keeping what the panels wait for (an unsaved take stays for the next launch).
    if (quitting_) {
        if (request.from == QuitRequest::From::signal) {
            trace(QStringLiteral("asked again to quit, quitting now"));
            model_->keepUnansweredTranscripts();
            leave();
        }
        return true;
    }
    const double now = platform_.clock->now();
    const bool armed = quitArmedUntil_ && now < *quitArmedUntil_;
    if (request.from == QuitRequest::From::program && !welcome_ && keepsRunningOnQuit() && !armed) {
        stayInMenuBar();
        return false;
    }
    quitting_ = true;
    releaseQuitKey();
    bool relaunching = false;
    if (request.from == QuitRequest::From::otherProcess) {
        trace(QStringLiteral("asked to quit by %1").arg(request.requester));
        relaunching = model_->askedForScreenAccess();
        if (relaunching && welcome_) standard_->set(QStringLiteral("welcomeResume"), true);
    }
    quitAfterFinishing(relaunching);
    return true;
}

void AppDelegate::quitAfterFinishing(bool relaunching) {
    auto finish = [](AppDelegate* self, bool relaunching) -> QCoro::Task<> {
        const auto alive = self->lifetime_.token();
        // A recording is stopped and kept before the program goes, whoever asked, a relaunch
        // included; a failure to finish it is the recorder's to report, and the quit goes on.
        try {
            // While the quit waits on the presenter (a save panel), starting the program again
            // is looking for that panel: it comes forward (reopen), and the later copy ends.
            if (self->finishRecording) co_await self->finishRecording();
        } catch (const std::exception& e) {
            qCWarning(lcShell).noquote()
                << QStringLiteral("Velantrix: the recording could not be finished: %1")
                       .arg(QString::fromUtf8(e.what()));
        }
        if (!alive) co_return;
        // From here on this copy ends without waiting for anyone: a copy started now waits for
        // its lock instead of handing over to it. A finish with nothing to wait for got here
        // before any other copy was heard.
        if (self->instance_) self->instance_->stopAnswering();
        // The new copy starts only now, so it never meets this one still finishing; this one
        // quits even when the new one could not be started.
        if (relaunching && self->relaunch) {
            if (self->instance_) self->instance_->letGo(); // the new copy takes the lock at once
            if (const auto reason = self->relaunch())
                qCWarning(lcShell).noquote()
                    << QStringLiteral("Velantrix: could not reopen: %1").arg(*reason);
        }
        self->leave();
    };
    spawn(finish(this, relaunching), "quit");
}

void AppDelegate::leave() {
    if (std::exchange(left_, true)) return;
    Defaults::flushAll();
    Q_EMIT quitNow();
    // Not quit(): Qt's quit first asks every window to close and gives up when one refuses, and
    // the stage window always refuses (closing it only clears the stage). exit() leaves every
    // running loop, an open panel's too. Without a running loop (tests pumping events) it would
    // only poison the next loop.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void AppDelegate::stayInMenuBar() {
    trace(QStringLiteral("quit asked, staying in the menu bar"));
    if (controls_) controls_->close();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().contains(QStringLiteral("Settings"))) w->close();
    quitArmedUntil_ = platform_.clock->now() + 2.5;
    if (!quitHint_) {
        quitHint_ = std::make_unique<QuitHint>();
        if (model_->services().theme) model_->services().theme->attach(quitHint_.get());
    }
    quitHint_->fade.stop();
    quitHint_->sayWhereItRuns(trayShown());
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect v = screen->availableGeometry();
        quitHint_->move(v.center().x() - quitHint_->width() / 2, v.center().y() - quitHint_->height() / 2);
    }
    quitHint_->setWindowOpacity(1);
    quitHint_->show();
    quitHint_->raise();
    holdQuitKey();
    quitHintEnd_ = std::make_unique<Timer>(platform_.clock);
    quitHintEnd_->start(2.5, false, [this, alive = lifetime_.token()] {
        if (alive) endQuitHint();
    });
}

void AppDelegate::endQuitHint() {
    quitArmedUntil_.reset();
    releaseQuitKey();
    hideQuitHint();
}

void AppDelegate::holdQuitKey() {
    if (quitKeyAsked_) return;
    quitKeyAsked_ = true;
    // A grab answered after the hint ended is gone already: letting go covers those not answered.
    platform_.quitHotkey->grab(quitKeyCombo(*platform_.keyNames), [](GrabResult result) {
        // The hint still shows, and a second Ctrl+Q in our own windows still quits.
        if (result != GrabResult::grabbed)
            qCInfo(lcKeys).noquote() << QStringLiteral(
                                            "Velantrix: Ctrl+Q is not held while the quit hint shows: %1")
                                            .arg(grabResultText(result));
    });
}

void AppDelegate::releaseQuitKey() {
    if (!quitKeyAsked_) return;
    quitKeyAsked_ = false;
    platform_.quitHotkey->ungrabAll();
}

void AppDelegate::hideQuitHint() {
    if (!quitHint_ || !quitHint_->isVisible()) return;
    // Fades out over a quarter second; with Reduce Motion the animation ends at once.
    QuitHint* hint = quitHint_.get();
    quitHint_->fade.run(0.25, [hint](double t) {
        hint->setWindowOpacity(1 - t);
        if (t >= 1) hint->hide();
    });
}

bool AppDelegate::quitHintShown() const {
    return quitHint_ && quitHint_->isVisible();
}

} // namespace vx
