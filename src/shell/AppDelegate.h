#pragma once
#include "base/Lifetime.h"
#include "core/Services.h"
#include "platform/Platform.h"
#include "ui/settings/SettingsView.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace vx {

class AppModel;
class QuitHint;
class QuitSignals;
class SingleInstance;
class StageCommands;
class Timer;
class Updates;

// Where a quit request came from. Only an explicit request over our local socket counts as
// another process asking; signals and the session manager are a plain quit.
struct QuitRequest {
    enum class From { program, signal, session, otherProcess };
    From from = From::program;
    QString requester; // for otherProcess
};

// The application shell: creates the stage model, runs the launch sequence, keeps one copy
// running, owns the tray icon with its drop-down panel, the controls window, the welcome window
// and the quit hint, and decides every quit request.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Builds the control panel for the tray drop-down (inWindow false) or the controls window; the
    // panel reaches the shell through the delegate it is given.
    using PanelFactory = std::function<QWidget*(AppDelegate& delegate, bool inWindow)>;

    AppDelegate(Platform platform, Services services, QStringList arguments,
                std::shared_ptr<Defaults> appDefaults, bool headless, PanelFactory panelFactory);
    ~AppDelegate() override;

    AppModel& model() const { return *model_; }
    // For hooks handed to windows that may outlive this delegate.
    Lifetime::Token lifetime() const { return lifetime_.token(); }
    // The software updater, started at launch.
    Updates& updates() const { return *updates_; }
    // The lock this copy took before anything of it was made; without one, the launch takes it.
    void adoptInstance(std::unique_ptr<SingleInstance> instance);
    void applicationDidFinishLaunching();

    void showWelcome();
    void finishWelcome();
    // `takeFocus` false: opened without the presenter asking, so the keyboard stays where it is.
    void openControls(bool takeFocus = true);
    // Opens the settings window on its stored tab, or first stores `tag` to open it there.
    void showSettings(const QString& tag = {});
    // "Manage Profiles…": the settings window on its profiles card.
    void showProfileSettings();
    // The program's name and version in a small window of its own.
    void showAbout();
    void bringStageForward();
    void reopen();
    // Decides one quit request; returns true when the program quits (now or after a finish).
    bool requestQuit(const QuitRequest& request);
    // Builds the tray menu afresh (the other system's Dock menu).
    void rebuildTrayMenu();

    // Ends captions and a running recording and offers what they kept (the movie, the transcript);
    // every quit waits for it. Replaceable (tests).
    std::function<QCoro::Task<>()> finishRecording;
    // Offers the recordings an earlier run left unsaved; run once this copy knows it is the only
    // one. Replaceable (tests).
    std::function<QCoro::Task<>()> offerInterruptedRecordings;
    // Opens the settings window, brought forward; when emptied, the welcome guide's "Open Settings"
    // shows disabled. Replaceable (tests).
    std::function<void()> openSettings;
    // Starts a new copy of the program; the reason when it could not. Replaceable (tests).
    std::function<std::optional<QString>()> relaunch;
    // Whether a tray host shows our icon now. A host may start or go away while we run, so this
    // is asked each time it matters. Replaceable (tests).
    std::function<bool()> trayShown;

    QWidget* controlsWindow() const { return controls_; }
    SettingsView* settingsWindow() const { return settings_; }
    QWidget* welcomeWindow() const { return welcome_; }
    QWidget* aboutWindow() const { return about_; }
    QMenu* trayMenu() const { return trayMenu_; }
    // The stage and effect commands of the controls window's menu bar and the tray menu.
    StageCommands& commands();
    bool quitting() const { return quitting_; }
    bool quitHintShown() const;

Q_SIGNALS:
    // The program is about to quit (tests intercept this instead of leaving the event loop).
    void quitNow();

protected:
    // Ctrl+Q and Ctrl+, in every window of ours, whichever widget has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The settings window, made on first use.
    SettingsView& madeSettings();
    bool keepsRunningOnQuit() const;
    void stayInMenuBar();
    void endQuitHint();
    void hideQuitHint();
    // While the hint shows, Ctrl+Q is held for this program, so a second press quits wherever the
    // focus went and never reaches another program.
    void holdQuitKey();
    void releaseQuitKey();
    // Without a tray host the controls window is the panel's home.
    void openControlsWithoutTray();
    // `relaunching`: a new copy is started once the recording is finished.
    void quitAfterFinishing(bool relaunching);
    // The program's last step, taken once.
    void leave();
    void setUpTray();
    void togglePanel();
    void welcomeClosed();

    Platform platform_;
    QStringList arguments_;
    bool headless_;
    PanelFactory panelFactory_;
    std::unique_ptr<AppModel> model_;
    std::unique_ptr<Updates> updates_;
    std::shared_ptr<Defaults> standard_;
    QPointer<QWidget> controls_;
    QPointer<SettingsView> settings_;
    QPointer<QWidget> welcome_;
    QPointer<QWidget> panel_;
    QPointer<QWidget> about_;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    StageCommands* commands_ = nullptr;
    bool quitting_ = false;
    bool left_ = false;
    std::optional<double> quitArmedUntil_;
    std::unique_ptr<QuitHint> quitHint_;
    std::unique_ptr<Timer> quitHintEnd_;
    bool quitKeyAsked_ = false; // the hint asked to hold the quit key
    std::unique_ptr<Timer> trayLook_;
    bool welcomeFinished_ = false;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<QuitSignals> signals_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
