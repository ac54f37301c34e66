#include "scenes/StoredFields.h"

namespace vx {

QString uuidText(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(const QString& text) {
    if (text.size() != 36) return std::nullopt;
    const QUuid id = QUuid::fromString(text);
    // The null id has a text form too; fromString gives the null id for bad text as well.
    if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
    return id;
}

bool readValue(const QJsonValue& v, QString& out) {
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool readValue(const QJsonValue& v, bool& out) {
    if (!v.isBool()) return false;
    out = v.toBool();
    return true;
}

bool readValue(const QJsonValue& v, double& out) {
    if (!v.isDouble()) return false;
    out = v.toDouble();
    return true;
}

bool readValue(const QJsonValue& v, qint64& out) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // 2^63 itself does not fit.
    if (std::trunc(d) != d || d < -9223372036854775808.0 || d >= 9223372036854775808.0) return false;
    out = v.toInteger(qint64(d));
    return true;
}

bool readValue(const QJsonValue& v, QUuid& out) {
    if (!v.isString()) return false;
    const auto id = uuidFromText(v.toString());
    if (!id) return false;
    out = *id;
    return true;
}

bool readValue(const QJsonValue& v, PinnedSource& out) {
    auto pin = PinnedSource::fromJson(v);
    if (!pin) return false;
    out = std::move(*pin);
    return true;
}

bool readValue(const QJsonValue& v, PinList& out) {
    if (!v.isArray()) return false;
    PinList list;
    for (const QJsonValue& slot : v.toArray()) {
        std::optional<PinnedSource> pin;
        if (!readValue(slot, pin)) return false;
        list.append(std::move(pin));
    }
    out = std::move(list);
    return true;
}

QJsonValue jsonValue(const PinList& v) {
    QJsonArray array;
    for (const auto& pin : v)
        array.append(pin ? QJsonValue(pin->toJson()) : QJsonValue(QJsonValue::Null));
    return array;
}

} // namespace vx
