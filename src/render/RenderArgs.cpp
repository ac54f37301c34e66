#include "render/RenderArgs.h"

#include <QRegularExpression>
#include <limits>

namespace vx {

std::optional<QString> RenderArgs::after(const char* flag) const {
    const qsizetype at = args_.indexOf(QLatin1String(flag));
    if (at < 0 || at + 1 >= args_.size()) return std::nullopt;
    return args_[at + 1];
}

qint64 RenderArgs::lastNumber() const {
    if (args_.isEmpty()) return 0;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString& last = args_.last();
    if (!whole.match(last).hasMatch()) return 0;
    bool ok = false;
    const qint64 value = last.toLongLong(&ok);
    if (ok) return value;
    return last.startsWith(u'-') ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
}

} // namespace vx
