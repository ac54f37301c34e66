#include "privacy/SitePattern.h"

#include <QHash>
#include <QMutex>

namespace vx {

namespace {

// Enough for the presets, the presenter's sites and a few profiles; a full cache starts over
// rather than growing without end when patterns keep changing.
constexpr qsizetype kCacheLimit = 512;

QMutex cacheMutex;

QHash<QString, QRegularExpression>& cache() {
    static QHash<QString, QRegularExpression> c;
    return c;
}

// Where to cut so that a surrogate pair stays whole.
qsizetype safeCut(const QString& s, qsizetype at) {
    if (at > 0 && at < s.size() && s.at(at - 1).isHighSurrogate() && s.at(at).isLowSurrogate()) return at - 1;
    return at;
}

} // namespace

QRegularExpression SitePattern::compiled(const QString& pattern) {
    QMutexLocker lock(&cacheMutex);
    auto& c = cache();
    if (auto it = c.constFind(pattern); it != c.constEnd()) return *it;
    if (c.size() >= kCacheLimit) c.clear();
    QRegularExpression re(pattern, kOptions);
    // Compiles now, so that the cached copy shares the compiled code.
    re.optimize();
    c.insert(pattern, re);
    return re;
}

bool SitePattern::isValid(const QString& pattern) {
    return !pattern.isEmpty() && compiled(pattern).isValid();
}

bool SitePattern::matches(const QString& pattern, const QString& title) {
    if (pattern.isEmpty()) return false;
    const QRegularExpression re = compiled(pattern);
    if (!re.isValid()) return false;
    return re.match(bounded(title)).hasMatch();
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
    if (title.size() <= kMaxTitleLength) return title;
    const qsizetype half = (kMaxTitleLength - 1) / 2;
    const qsizetype headEnd = safeCut(title, half);
    qsizetype tailStart = title.size() - (kMaxTitleLength - 1 - half);
    if (tailStart > 0 && title.at(tailStart).isLowSurrogate()) ++tailStart;
    return title.left(headEnd) + QChar(0x2026) + title.mid(tailStart);
}

int SitePattern::cachedCount() {
    QMutexLocker lock(&cacheMutex);
    return int(cache().size());
}

} // namespace vx
