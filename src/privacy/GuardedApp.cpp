#include "privacy/GuardedApp.h"

namespace vx {

QJsonObject GuardedApp::toJson() const {
    return QJsonObject{{QStringLiteral("bundleID"), bundleID}, {QStringLiteral("name"), name}};
}

std::optional<GuardedApp> GuardedApp::fromJson(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const QJsonValue id = o.value(QLatin1String("bundleID"));
    const QJsonValue name = o.value(QLatin1String("name"));
    if (!value.isObject() || !id.isString() || !name.isString()) return std::nullopt;
    return GuardedApp{id.toString(), name.toString()};
}

} // namespace vx
