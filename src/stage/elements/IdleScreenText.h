#pragma once
#include <QString>
#include <QtGlobal>
#include <optional>

namespace vx {

// The digits of a countdown with `msLeft` milliseconds to go, seconds rounded up: "m:ss" below an
// hour, "h:mm:ss" from an hour on; none once nothing is left.
std::optional<QString> countdownDigits(qint64 msLeft);
// The idle screen's heading: the idle title without a countdown, the countdown's title while
// digits show, and "Starting now" once they have run out.
QString countdownHeading(bool hasEnd, bool hasDigits, const QString& idleTitle,
                         const QString& countdownTitle);
// The presenter card's initials: the first characters of the name's first two words, upper-cased.
QString initialsOf(const QString& name);

} // namespace vx
