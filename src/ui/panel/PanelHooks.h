#pragma once
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace vx {

class AppModel;
class Defaults;

// What the panel needs from the application shell and from features built elsewhere. An empty
// hook means that piece is not there: its control is shown disabled (or, for a block of another
// section, left out) rather than pretending to work.
struct PanelHooks {
    // Opens the settings window on its stored tab, brought to the front.
    std::function<void()> openSettings;
    // Opens the settings window on the profiles card ("Manage Profiles…"). Empty: the stored tab.
    std::function<void()> manageProfiles;
    // Closes the tray drop-down that hosts the panel.
    std::function<void()> dismiss;
    // Opens the panel in its own controls window.
    std::function<void()> openControls;
    std::function<void()> checkForUpdates;
    // Opens the welcome guide (or brings it forward).
    std::function<void()> showWelcome;
    // Quits for real, skipping the keep-running step. Empty: the application quits directly.
    std::function<void()> quit;
    // Brings the stage window to the front. Empty: the preview card's click does nothing.
    std::function<void()> bringStageForward;
    // Turns follow focus on or off.
    std::function<void()> toggleFollow;
    // Opens the status line's fix. Empty: a URL opens with the desktop, anything else names an
    // access settings pane of the platform.
    std::function<void(const QString& target)> openFix;

    // The settings window's caption-language menu, shown in the live captions card; empty leaves it
    // out of the card.
    std::function<QWidget*(AppModel&)> captionLanguageMenu;
};

// What every piece of one control panel shares.
struct PanelContext {
    AppModel& model;
    std::shared_ptr<Defaults> defaults; // the standard user defaults: view state
    PanelHooks hooks;
    bool inWindow = false;
    // The panel's way to open the settings window.
    std::function<void()> openSettingsFromPanel;
    // The same, on the profiles card.
    std::function<void()> manageProfilesFromPanel;
    // Keeps a control where it stands in the scrolling panel while the pointer stays there, as
    // what its click changes above it comes in. Empty where nothing scrolls.
    std::function<void(QWidget*)> holdInPlace;
};

} // namespace vx
