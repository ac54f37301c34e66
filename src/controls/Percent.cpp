#include "controls/Percent.h"

#include <algorithm>
#include <cmath>

namespace vx {

QString percentText(double fraction) {
    const double scaled = fraction * 100.0;
    if (!std::isfinite(scaled)) return QStringLiteral("0 %");
    // Kept inside what a whole number can hold, so a wild value cannot wrap to a negative one.
    return QString::number(std::llround(std::clamp(scaled, -1e15, 1e15))) + QStringLiteral(" %");
}

long long wholePercent(double value, double lower, double upper) {
    const double span = upper - lower;
    const double f = span > 0 ? (value - lower) / span : 0.0;
    return (f > 0 && std::isfinite(f)) ? std::llround(std::min(f, 1.0) * 100.0) : 0;
}

QString spokenPercent(double value, double lower, double upper) {
    return QString::number(wholePercent(value, lower, upper)) + QStringLiteral(" percent");
}

} // namespace vx
