#include "base/OneLine.h"

namespace vx {

QString oneLine(QString text) {
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
    }
    return text;
}

} // namespace vx
