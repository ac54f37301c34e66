#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <QObject>
#include <QProcess>

namespace vx {

// A private session bus for one test; not started when dbus-daemon is missing.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000)) return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const auto& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    bool running() const { return !address_.isEmpty(); }
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// The settings interface of a desktop portal, answering from a table of values. A first-version
// portal has only Read(), which wraps the value in one more variant.
class FakePortalSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QMap<QString, QVariant> values; // "namespace/key" -> value
    bool hasReadOne = true;
    int calls = 0;

public Q_SLOTS:
    QDBusVariant ReadOne(const QString& ns, const QString& key) {
        ++calls;
        if (!hasReadOne) {
            sendErrorReply(QDBusError::UnknownMethod, QStringLiteral("no ReadOne"));
            return {};
        }
        return lookup(ns, key);
    }
    QDBusVariant Read(const QString& ns, const QString& key) {
        ++calls;
        const QDBusVariant inner = lookup(ns, key);
        return QDBusVariant(QVariant::fromValue(inner));
    }

private:
    QDBusVariant lookup(const QString& ns, const QString& key) {
        const auto it = values.constFind(ns + QLatin1Char('/') + key);
        if (it == values.constEnd()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("no such key"));
            return {};
        }
        return QDBusVariant(*it);
    }
};

} // namespace vx
