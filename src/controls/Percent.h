#pragma once
#include <QString>

namespace vx {

// A fraction as a whole percentage: 0.125 gives "13 %" (halves round away from zero). A value that
// is not a finite number gives "0 %".
QString percentText(double fraction);

// The spoken value of a slider: the position of `value` in lower…upper as a whole percentage
// followed by " percent", 0 at or below the lower bound and 100 at or above the upper one. An empty
// range speaks 0.
QString spokenPercent(double value, double lower, double upper);
// The whole percentage that spokenPercent reads out.
long long wholePercent(double value, double lower, double upper);

} // namespace vx
