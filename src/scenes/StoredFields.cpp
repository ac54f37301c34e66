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

namespace {
// Stores a value that was read; false when there is none.
template <typename T> bool take(std::optional<T> value, T& out) {
    if (!value) return false;
    out = std::move(*value);
    return true;
}
} // namespace

bool readValue(const QJsonValue& v, QString& out) {
    return take(v.isString() ? std::optional(v.toString()) : std::nullopt, out);
}

bool readValue(const QJsonValue& v, bool& out) {
    return take(v.isBool() ? std::optional(v.toBool()) : std::nullopt, out);
}

bool readValue(const QJsonValue& v, double& out) {
    return take(v.isDouble() ? std::optional(v.toDouble()) : std::nullopt, out);
}

bool readValue(const QJsonValue& v, qint64& out) {
    const double d = v.toDouble();
    // 2^63 itself does not fit.
    const bool whole =
        v.isDouble() && std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
    return take(whole ? std::optional(v.toInteger(qint64(d))) : std::nullopt, out);
}

bool readValue(const QJsonValue& v, QUuid& out) {
    return take(v.isString() ? uuidFromText(v.toString()) : std::nullopt, out);
}

bool readValue(const QJsonValue& v, PinnedSource& out) {
    return take(PinnedSource::fromJson(v), out);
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
