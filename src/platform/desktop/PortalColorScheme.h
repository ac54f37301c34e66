#pragma once
#include "platform/ColorScheme.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace vx {

// The colour scheme of the desktop, read from the desktop portal's settings over D-Bus
// (org.freedesktop.appearance "color-scheme" and "contrast") and kept current through the portal's
// change signal. Without a bus or a portal it stays light. Reads are asynchronous, so building it
// never blocks; the first answers arrive as `changed`.
class PortalColorScheme final : public ColorScheme {
    Q_OBJECT
public:
    explicit PortalColorScheme(QDBusConnection bus);
    Appearance appearance() const override { return appearanceFromPortal(colorScheme_, contrast_); }

    static constexpr const char* kService = "org.freedesktop.portal.Desktop";
    static constexpr const char* kPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* kInterface = "org.freedesktop.portal.Settings";

private Q_SLOTS:
    void onSettingChanged(const QDBusMessage& message);

private:
    void read(const QString& key, bool legacy = false);
    // Takes one value; true when it is one this service follows and it changed the appearance.
    bool take(const QString& ns, const QString& key, const QVariant& value);

    QDBusConnection bus_;
    uint colorScheme_ = 0;
    uint contrast_ = 0;
};

} // namespace vx
