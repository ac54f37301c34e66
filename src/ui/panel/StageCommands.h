#pragma once
#include "model/KeyCombo.h"
#include "model/StageAction.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace vx {

class AppModel;

// The stage and effect commands as menus: a menu bar for the controls window and the same Stage
// and Effects menus inside the tray menu. Each item runs one model operation or turns one setting
// switch; its content is read afresh every time a menu opens. The global shortcut of the same
// action is shown as a hint beside the item and is not taken as a shortcut of the menu, since
// the global grab already owns the key. The application menu's own keys (Ctrl+, and Ctrl+Q) are
// shortcuts of the window that carries the menu bar; the running program takes those keys in every
// window of its own before they get there. Main thread only.
class StageCommands : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSupportAddress = "https://velantrix.app/support";

    struct Hooks {
        std::function<void()> about;
        std::function<void()> checkForUpdates;
        std::function<void()> openSettings;
        // The program's quit request, as Ctrl+Q anywhere else asks it.
        std::function<void()> quit;
        std::function<void()> showWelcome;
        // Opens an address in the browser. Empty: the desktop's default handler.
        std::function<void(const QString&)> openAddress;
        QString supportAddress = QString::fromLatin1(kSupportAddress);
    };

    StageCommands(AppModel& model, Hooks hooks, QObject* parent = nullptr);

    // "Velantrix", "Stage", "Effects", "Window" and "Help", each refilled as it opens.
    QMenuBar* makeMenuBar(QWidget* parent);
    // The Stage and Effects menus as submenus of `menu`.
    void addSubmenus(QMenu& menu);

    void fillStage(QMenu& menu) const;
    void fillEffects(QMenu& menu) const;
    void fillWindow(QMenu& menu) const;
    void fillHelp(QMenu& menu) const;
    void fillApplication(QMenu& menu) const;

    // The hint shown beside an item: the combination bound to `action` as a key sequence, or
    // empty when it is unbound or has no one-character key.
    QString keyHint(StageAction action) const;

private:
    QMenu* refilled(const QString& title, void (StageCommands::*fill)(QMenu&) const, QWidget* parent);
    QAction* add(QMenu& menu, const QString& title, std::optional<StageAction> key,
                 std::function<void()> action) const;
    QAction* addSwitch(QMenu& menu, const QString& title, bool on, std::optional<StageAction> key,
                       std::function<void()> action) const;
    AppModel& model_;
    Hooks hooks_;
};

} // namespace vx
