#include "platform/desktop/PortalColorScheme.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace vx {

namespace {

const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

// Read() of the first portal version wraps the value in one more variant than ReadOne().
QVariant unwrap(QVariant v) {
    for (int i = 0; i < 2; ++i) {
        if (v.metaType() == QMetaType::fromType<QDBusVariant>())
            v = qvariant_cast<QDBusVariant>(v).variant();
        else if (v.metaType() == QMetaType::fromType<QDBusArgument>()) {
            QDBusVariant inner;
            qvariant_cast<QDBusArgument>(v) >> inner;
            v = inner.variant();
        }
    }
    return v;
}

} // namespace

PortalColorScheme::PortalColorScheme(QDBusConnection bus) : bus_(std::move(bus)) {
    if (!bus_.isConnected()) return;
    bus_.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath), QString::fromLatin1(kInterface),
                 QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QDBusMessage)));
    read(QStringLiteral("color-scheme"));
    read(QStringLiteral("contrast"));
}

void PortalColorScheme::read(const QString& key, bool legacy) {
    auto msg = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                              legacy ? QStringLiteral("Read") : QStringLiteral("ReadOne"));
    msg << kAppearance << key;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(msg, 5000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, key, legacy] {
        watcher->deleteLater();
        const QDBusMessage reply = watcher->reply();
        if (reply.type() == QDBusMessage::ErrorMessage) {
            // Portals before version 2 have only Read(); any other error leaves the default.
            if (!legacy && reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                read(key, true);
            return;
        }
        if (!reply.arguments().isEmpty() && take(kAppearance, key, unwrap(reply.arguments().first())))
            Q_EMIT changed();
    });
}

bool PortalColorScheme::take(const QString& ns, const QString& key, const QVariant& value) {
    if (ns != kAppearance) return false;
    bool ok = false;
    const uint v = value.toUInt(&ok);
    if (!ok) return false;
    const Appearance before = appearance();
    if (key == QLatin1String("color-scheme"))
        colorScheme_ = v;
    else if (key == QLatin1String("contrast"))
        contrast_ = v;
    else
        return false;
    return appearance() != before;
}

void PortalColorScheme::onSettingChanged(const QDBusMessage& message) {
    const QVariantList args = message.arguments();
    if (args.size() != 3) return;
    if (take(args[0].toString(), args[1].toString(), unwrap(args[2]))) Q_EMIT changed();
}

} // namespace vx
