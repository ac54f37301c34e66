#pragma once
#include "model/StageSource.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>
#include <cmath>
#include <optional>

namespace vx {

// The typed fields of stored records (scenes, demo profiles): each field is read by the type it
// has, so a value of another type fails the record, and an absent optional is left out.

// The 36-character upper-case form ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
QString uuidText(const QUuid& id);
// Only the 36-character form, in either case; none for anything else (braces included).
std::optional<QUuid> uuidFromText(const QString& text);

bool readValue(const QJsonValue& v, QString& out);
bool readValue(const QJsonValue& v, bool& out);
bool readValue(const QJsonValue& v, double& out);
// A whole number that fits.
bool readValue(const QJsonValue& v, qint64& out);
bool readValue(const QJsonValue& v, QUuid& out);
bool readValue(const QJsonValue& v, PinnedSource& out);
// Every slot null or a pin.
bool readValue(const QJsonValue& v, PinList& out);

// Absent and null read as none; anything else must read as T.
template <typename T> bool readValue(const QJsonValue& v, std::optional<T>& out) {
    if (v.isUndefined() || v.isNull()) {
        out.reset();
        return true;
    }
    T value{};
    if (!readValue(v, value)) return false;
    out = std::move(value);
    return true;
}

// A list of records with their own fromJson: every element must read.
template <typename T>
requires requires(const QJsonValue& v) {
    T::fromJson(v);
}
bool readValue(const QJsonValue& v, QList<T>& out) {
    if (!v.isArray()) return false;
    QList<T> list;
    for (const QJsonValue& element : v.toArray()) {
        auto entry = T::fromJson(element);
        if (!entry) return false;
        list.append(std::move(*entry));
    }
    out = std::move(list);
    return true;
}

template <typename T> bool readField(const QJsonObject& o, const char* key, T& out) {
    return readValue(o.value(QLatin1String(key)), out);
}

inline QJsonValue jsonValue(const QString& v) {
    return v;
}
inline QJsonValue jsonValue(bool v) {
    return v;
}
inline QJsonValue jsonValue(double v) {
    return v;
}
inline QJsonValue jsonValue(qint64 v) {
    return v;
}
inline QJsonValue jsonValue(const QUuid& v) {
    return uuidText(v);
}
inline QJsonValue jsonValue(const PinnedSource& v) {
    return v.toJson();
}
QJsonValue jsonValue(const PinList& v);
template <typename T>
requires requires(const T& t) {
    t.toJson();
}
QJsonValue jsonValue(const QList<T>& list) {
    QJsonArray array;
    for (const T& entry : list)
        array.append(entry.toJson());
    return array;
}

template <typename T> void writeField(QJsonObject& o, const char* key, const T& value) {
    o.insert(QLatin1String(key), jsonValue(value));
}
template <typename T> void writeField(QJsonObject& o, const char* key, const std::optional<T>& value) {
    if (value) writeField(o, key, *value);
}

// A record's JSON object from its field list: `fields(record, visit)` calls visit(key, field) for
// every field, the key being the field's name.
template <typename R, typename Fields> QJsonObject recordJson(const R& record, const Fields& fields) {
    QJsonObject o;
    fields(record, [&](const char* key, const auto& field) { writeField(o, key, field); });
    return o;
}
// None unless every field reads.
template <typename R, typename Fields>
std::optional<R> recordFromJson(const QJsonValue& value, const Fields& fields) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    R record;
    bool ok = true;
    fields(record, [&](const char* key, auto& field) { ok = ok && readField(o, key, field); });
    if (!ok) return std::nullopt;
    return record;
}

inline bool isFinite(double v) {
    return std::isfinite(v);
}
inline bool isFinite(const std::optional<double>& v) {
    return !v || std::isfinite(*v);
}

} // namespace vx
