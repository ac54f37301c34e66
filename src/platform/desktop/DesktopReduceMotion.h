#pragma once
#include "platform/ReduceMotion.h"

#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

class QDBusMessage;

namespace vx {

// Reads the desktop's animation setting: GNOME's "enable-animations" through the settings
// portal (kept current through its change signal) when a session bus exists, else KDE's
// animation speed in kdeglobals; off when neither can be read.
class DesktopReduceMotion final : public QObject, public ReduceMotion {
    Q_OBJECT
public:
    explicit DesktopReduceMotion(QString kdeGlobalsPath = {});
    bool isOn() const override { return on_; }

    // Exposed for tests: the setting from a portal value, or from kdeglobals' file.
    static std::optional<bool> fromAnimationsEnabled(const QVariant& value);
    static std::optional<bool> fromKdeGlobals(const QString& path);

private Q_SLOTS:
    void settingChanged(const QDBusMessage& message);

private:
    bool readPortal();
    bool on_ = false;
};

} // namespace vx
