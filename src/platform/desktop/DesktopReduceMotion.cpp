#include "platform/desktop/DesktopReduceMotion.h"

#include <QDBusMessage>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSettings>
#include <QStandardPaths>

namespace vx {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kGroup = QStringLiteral("org.gnome.desktop.interface");
const QString kKey = QStringLiteral("enable-animations");
constexpr int kPortalTimeoutMs = 500;

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant v) {
    for (int i = 0; i < 2; ++i) {
        if (v.canConvert<QDBusVariant>())
            v = v.value<QDBusVariant>().variant();
        else if (v.canConvert<QDBusArgument>()) {
            QDBusVariant inner;
            v.value<QDBusArgument>() >> inner;
            v = inner.variant();
        }
    }
    return v;
}
} // namespace

DesktopReduceMotion::DesktopReduceMotion(QString kdeGlobalsPath) {
    if (readPortal()) return;
    if (kdeGlobalsPath.isEmpty())
        kdeGlobalsPath =
            QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kdeglobals"));
    if (!kdeGlobalsPath.isEmpty()) on_ = fromKdeGlobals(kdeGlobalsPath).value_or(false);
}

std::optional<bool> DesktopReduceMotion::fromAnimationsEnabled(const QVariant& value) {
    const QVariant v = unwrap(value);
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return !v.toBool();
}

std::optional<bool> DesktopReduceMotion::fromKdeGlobals(const QString& path) {
    QSettings file(path, QSettings::IniFormat);
    const QVariant factor = file.value(QStringLiteral("KDE/AnimationDurationFactor"));
    bool ok = false;
    const double f = factor.toDouble(&ok);
    if (!factor.isValid() || !ok) return std::nullopt;
    return f <= 0.0;
}

bool DesktopReduceMotion::readPortal() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusInterface portal(kPortalService, kPortalPath, kSettingsInterface, bus);
    if (!portal.isValid()) return false;
    portal.setTimeout(kPortalTimeoutMs);
    const QDBusMessage reply = portal.call(QStringLiteral("Read"), kGroup, kKey);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const auto on = fromAnimationsEnabled(reply.arguments().first());
    if (!on) return false;
    on_ = *on;
    bus.connect(kPortalService, kPortalPath, kSettingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    return true;
}

// Takes the whole message: Qt 6.4 does not connect this signal to a slot with the signal's own
// argument types (a variant argument), and the change would never arrive.
void DesktopReduceMotion::settingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() != 3 || args[0].toString() != kGroup || args[1].toString() != kKey) return;
    QVariant value = args[2];
    if (value.canConvert<QDBusVariant>()) value = value.value<QDBusVariant>().variant();
    if (const auto on = fromAnimationsEnabled(value)) on_ = *on;
}

} // namespace vx
