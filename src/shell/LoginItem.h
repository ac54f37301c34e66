#pragma once
#include "ui/settings/LoginItemModel.h"

#include <QObject>
#include <QString>
#include <optional>

namespace vx {

// Whether the program opens at login: an XDG autostart entry in the user's config folder
// ($XDG_CONFIG_HOME/autostart/app.velantrix.Velantrix.desktop) that starts this binary. Reads the
// state when made and after each change; changes made elsewhere meanwhile go unnoticed.
class LoginItem : public LoginItemModel {
    Q_OBJECT
public:
    static constexpr const char* kRefused =
        "The system didn't accept the change. You can set it in your desktop's settings, under Autostart or "
        "Startup Applications.";
    // The argument the entry starts the program with: only a launch at login waits for a tray host
    // that starts with the session. Entries written without it start as a launch by hand.
    static constexpr const char* kAtLoginFlag = "--at-login";

    // This user's autostart entry starting the running binary.
    explicit LoginItem(QObject* parent = nullptr);
    LoginItem(QString entryPath, QString program, QObject* parent = nullptr);

    bool isOn() const override { return isOn_; }
    // The message for a refused change; none after a successful one.
    const std::optional<QString>& problem() const override { return problem_; }

    // Writes or removes the entry, then reads the state again so it tells what really happened.
    void setOn(bool on) override;
    void refresh() override;

    static QString defaultEntryPath();
    // The entry's contents, or none when the program's path cannot be written in an Exec line.
    static std::optional<QString> entryText(const QString& program);
    // The program as one quoted Exec argument, with the desktop-entry escapes.
    static std::optional<QString> execArgument(const QString& program);
    // An entry counts as on when it has its main group and is neither hidden nor switched off.
    static bool entryEnabled(const QString& entryPath);

private:
    bool write(bool on) const;

    QString path_;
    QString program_;
    bool isOn_ = false;
    std::optional<QString> problem_;
};

} // namespace vx
