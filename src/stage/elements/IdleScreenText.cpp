#include "stage/elements/IdleScreenText.h"

#include <QStringList>

namespace vx {

std::optional<QString> countdownDigits(qint64 msLeft) {
    if (msLeft <= 0) return std::nullopt;
    const qint64 n = (msLeft + 999) / 1000;
    if (n >= 3600) return QString::asprintf("%lld:%02lld:%02lld", n / 3600, n / 60 % 60, n % 60);
    return QString::asprintf("%lld:%02lld", n / 60, n % 60);
}

QString countdownHeading(bool hasEnd, bool hasDigits, const QString& idleTitle,
                         const QString& countdownTitle) {
    if (!hasEnd) return idleTitle;
    return hasDigits ? countdownTitle : QStringLiteral("Starting now");
}

QString initialsOf(const QString& name) {
    QString out;
    int words = 0;
    for (const QString& word : name.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (words++ == 2) break;
        // A whole character, also one outside the basic plane.
        out += word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
    }
    return out.toUpper();
}

} // namespace vx
