#pragma once
#include <QObject>
#include <QString>
#include <optional>

namespace vx {

// The program's own login item as the look tab drives it; the shell supplies the real one (an
// autostart entry), tests a fake.
class LoginItemModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isOn() const = 0;
    // The message of the last refused change; none after an accepted one.
    virtual const std::optional<QString>& problem() const = 0;
    // Asks for the change, then reads back what the system really did.
    virtual void setOn(bool on) = 0;
    // Reads the state from the system again.
    virtual void refresh() = 0;

Q_SIGNALS:
    void isOnChanged(bool on);
    void problemChanged();
};

} // namespace vx
