#include "scenes/StoredNumbers.h"

namespace vx {

StoredNumbers StoredNumbers::counting(qsizetype count) {
    StoredNumbers out;
    for (int n = 1; n <= count; ++n)
        out.numbers_.append(n);
    return out;
}

StoredNumbers StoredNumbers::loaded(const QJsonArray& array, const QList<qsizetype>& places,
                                    qsizetype limit) {
    StoredNumbers out;
    for (const qsizetype place : places)
        out.numbers_.append(int(place + 1));
    for (qsizetype place = 0; place < std::min(limit, array.size()); ++place)
        if (!places.contains(place)) out.holes_.insert(int(place + 1), array[place]);
    return out;
}

} // namespace vx
