#pragma once
#include <QJsonArray>
#include <QJsonDocument>
#include <QList>
#include <QMap>

namespace vx {

// The number each entry of a stored list answers to (the shortcut "Scene 2", the row's badge): its
// place in the stored array, from 1. An entry that could not be read leaves a hole, so the entries
// after it keep their numbers; a save that keeps the numbers writes the unread entry back into its
// place, so they still hold at the next launch. Edits that change which entries there are, or their
// order, number the list afresh.
class StoredNumbers {
public:
    StoredNumbers() = default;

    // 1, 2, 3... for `count` entries, without holes.
    static StoredNumbers counting(qsizetype count);
    // The loaded entries at these places of the stored array, in order; every other place before
    // `limit` that the array has is a hole.
    static StoredNumbers loaded(const QJsonArray& array, const QList<qsizetype>& places, qsizetype limit);

    // The number of the entry at that position of the list.
    int number(qsizetype position) const { return numbers_.value(position); }
    // The position in the list of the entry with that number; -1 when none has it.
    qsizetype position(int number) const { return numbers_.indexOf(number); }

    // The stored array of these entries (as many as there are numbers), each at its number and the
    // holes between as they were stored.
    template <typename T> QByteArray encode(const QList<T>& list) const {
        Q_ASSERT(list.size() == numbers_.size());
        QMap<int, QJsonValue> places = holes_;
        for (qsizetype i = 0; i < list.size(); ++i)
            places.insert(number(i), list[i].toJson());
        QJsonArray array;
        for (const QJsonValue& value : std::as_const(places))
            array.append(value);
        return QJsonDocument(array).toJson(QJsonDocument::Compact);
    }

    bool operator==(const StoredNumbers&) const = default;

private:
    QList<int> numbers_;
    // What was stored at each number no entry took.
    QMap<int, QJsonValue> holes_;
};

} // namespace vx
