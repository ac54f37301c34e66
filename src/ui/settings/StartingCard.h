#pragma once
#include <QString>
#include <memory>

class QWidget;

namespace vx {

class Defaults;
class LoginItemModel;
class StageSettings;

// "Starting and quitting": opening at login, staying in the tray after Ctrl+Q, remembering the
// setup. `loginItem` null: no login item in this build, the switch is shown off and disabled.
QWidget* startingCard(StageSettings& settings, LoginItemModel* loginItem, std::shared_ptr<Defaults> standard);

// Where the quit decision reads whether Ctrl+Q keeps the program running.
inline const QString kKeepRunningKey = QStringLiteral("keepRunningOnQuit");

} // namespace vx
