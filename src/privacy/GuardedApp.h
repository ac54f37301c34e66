#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace vx {

// An application kept off stage.
struct GuardedApp {
    QString bundleID; // our application id (desktop id, WM_CLASS class, ...); the entry's identity
    QString name;     // as shown in lists

    const QString& id() const { return bundleID; }
    bool operator==(const GuardedApp&) const = default;

    // {"bundleID": ..., "name": ...}
    QJsonObject toJson() const;
    // Nothing unless both keys are present and hold text.
    static std::optional<GuardedApp> fromJson(const QJsonValue& value);
};

// How messages and the badge say why an application's window does not go on stage.
inline QString onPrivacyList(const QString& name) {
    return name + QStringLiteral(" is on your privacy list");
}

} // namespace vx
