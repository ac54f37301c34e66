#pragma once
#include <QDateTime>
#include <QTimeZone>
#include <optional>

namespace vx {

// The countdown button's title: "Countdown" without an end, else the time left rounded up to
// whole seconds, as m:ss or h:mm:ss ("0:00" once it has passed).
QString countdownText(const std::optional<QDateTime>& end, const QDateTime& now);

// The moment `hour`:`minute`:00 falls on `date` in `zone`: a time the clocks skip over gives the
// first moment after the skip, a time they pass twice gives the first of the two.
QDateTime localMoment(const QDate& date, int hour, int minute, const QTimeZone& zone);

// The end of a countdown "until a time": that time today, or tomorrow when it is not later than
// `now`.
QDateTime countdownEndAt(int hour, int minute, const QDateTime& now,
                         const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace vx
