#include "privacy/GuardedSite.h"

namespace vx {

QJsonObject GuardedSite::toJson() const {
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("pattern"), pattern},
                       {QStringLiteral("symbol"), symbol}};
}

std::optional<GuardedSite> GuardedSite::fromJson(const QJsonValue& value) {
    const QJsonObject o = value.toObject();
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue pattern = o.value(QLatin1String("pattern"));
    const QJsonValue symbol = o.value(QLatin1String("symbol"));
    if (!value.isObject() || !name.isString() || !pattern.isString() || !symbol.isString())
        return std::nullopt;
    return GuardedSite{name.toString(), pattern.toString(), symbol.toString()};
}

size_t qHash(const GuardedSite& site, size_t seed) {
    return qHashMulti(seed, site.name, site.pattern, site.symbol);
}

} // namespace vx
