#pragma once
#include "base/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QVariantList>
#include <optional>

namespace vx {

// Lists kept as JSON array data under one defaults key, read entry by entry so that one entry
// that cannot be read never costs the others. What cannot be read is kept aside, never dropped.

// A stored list split into the entries that read and the raw data of those that did not.
template <typename T> struct StoredList {
    bool isArray = false; // the value was a JSON array
    QJsonArray array;     // the stored array as read; empty when it was none
    QList<T> entries;
    QList<qsizetype> positions; // each entry's index in the stored array
    QVariantList unreadable;
};

// The compact JSON text of one array element.
QByteArray elementText(const QJsonValue& value);

// Where the unreadable entries of `storeKey` are kept: an array of data values, each the JSON text
// of one entry or the whole value when it was not a readable array.
inline QString unreadableKey(const QString& storeKey) {
    return storeKey + QStringLiteral(".unreadable");
}

// Adds `unreadable` to what is kept under unreadableKey(storeKey), each item once. Returns true
// when something was kept that was not kept already (at an earlier launch). `why` finishes the log
// line "some entries under <key> ...".
bool keepAside(Defaults& defaults, const QString& storeKey, const QVariantList& unreadable,
               const QString& why = QStringLiteral("could not be read"));

// Reads `key` with T::fromJson for each element; a value that is not array data goes to
// `unreadable` whole.
template <typename T> StoredList<T> readStoredList(const Defaults& defaults, const QString& key) {
    StoredList<T> out;
    const std::optional<QVariant> stored = defaults.object(key);
    if (!stored) return out;
    const std::optional<QByteArray> data = defaults.dataValue(key);
    QJsonParseError error{};
    const QJsonDocument doc = data ? QJsonDocument::fromJson(*data, &error) : QJsonDocument();
    if (!data || error.error != QJsonParseError::NoError || !doc.isArray()) {
        out.unreadable.append(*stored);
        return out;
    }
    out.isArray = true;
    out.array = doc.array();
    const QJsonArray& array = out.array;
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (auto entry = T::fromJson(array[i])) {
            out.entries.append(*entry);
            out.positions.append(i);
        } else {
            out.unreadable.append(elementText(array[i]));
        }
    }
    return out;
}

template <typename T> QByteArray encodeList(const QList<T>& list) {
    QJsonArray array;
    for (const T& entry : list)
        array.append(entry.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

} // namespace vx
