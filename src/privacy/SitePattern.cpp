#include "privacy/SitePattern.h"

#include <QHash>
#include <QMutex>

namespace vx {

namespace {

// Enough for the presets, the presenter's sites and a few profiles; a full cache starts over
// rather than growing without end when patterns keep changing.
constexpr qsizetype kCacheLimit = 512;

QMutex cacheMutex;

QHash<QString, SiteRegex>& cache() {
    static QHash<QString, SiteRegex> c;
    return c;
}

} // namespace

SiteRegex SitePattern::compiled(const QString& pattern) {
    QMutexLocker lock(&cacheMutex);
    auto& c = cache();
    if (auto it = c.constFind(pattern); it != c.constEnd()) return *it;
    if (c.size() >= kCacheLimit) c.clear();
    const SiteRegex re(pattern);
    c.insert(pattern, re);
    return re;
}

bool SitePattern::isValid(const QString& pattern) {
    return !pattern.isEmpty() && compiled(pattern).isValid();
}

bool SitePattern::matches(const QString& pattern, const QString& title) {
    if (pattern.isEmpty()) return false;
    const SiteRegex re = compiled(pattern);
    if (!re.isValid()) return false;
    return re.search(bounded(title)) != SiteRegex::Outcome::NoMatch;
}

QString SitePattern::escaped(const QString& text) {
    static const QString metacharacters = QStringLiteral("\\*?+[](){}^$|./#-");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (c == QChar(0)) {
            out += QStringLiteral("\\x{0}");
            continue;
        }
        if (metacharacters.contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString SitePattern::bounded(const QString& title) {
    return keepingBothEnds(title, kMaxTitleLength);
}

int SitePattern::cachedCount() {
    QMutexLocker lock(&cacheMutex);
    return int(cache().size());
}

} // namespace vx
