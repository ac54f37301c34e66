#include "privacy/PrivacyList.h"

#include "privacy/SitePattern.h"

#include <QRegularExpression>

#include <array>

namespace vx {

namespace {

// The browser's name that browsers append to the page title. The bracket holds a hyphen-minus,
// an en dash and an em dash; Edge may write a zero-width space after "Microsoft".
constexpr const char* kBrowserSuffix = " [-–—] (Google Chrome|Microsoft\\x{200B}? ?Edge|Mozilla "
                                       "Firefox|Brave|Vivaldi|Opera|Chromium|Zen Browser)$";

// One character stripped from the end of a title: white space, emoji, other symbols,
// variation selector 16, and invisible format characters (the zero-width space, direction marks),
// which would otherwise stand between a pattern's "$" and the text it anchors to.
bool isTrailingClutter(QStringView scalar) {
    static const QRegularExpression clutter(
        QStringLiteral("\\A[\\p{White_Space}\\p{Emoji_Presentation}\\p{So}\\p{Cf}\\x{FE0F}]\\z"),
        QRegularExpression::UseUnicodePropertiesOption);
    return clutter.match(scalar).hasMatch();
}

// Invisible format characters go from the start too, for the patterns anchored with "^"; whatever
// else the title starts with stays.
void stripLeadingFormat(QString& title) {
    qsizetype start = 0;
    while (start < title.size()) {
        const bool pair = start + 1 < title.size() && title.at(start).isHighSurrogate() &&
                          title.at(start + 1).isLowSurrogate();
        const char32_t scalar = pair ? QChar::surrogateToUcs4(title.at(start), title.at(start + 1))
                                     : char32_t(title.at(start).unicode());
        if (QChar::category(scalar) != QChar::Other_Format) break;
        start += pair ? 2 : 1;
    }
    title.remove(0, start);
}

void stripTrailingClutter(QString& title) {
    while (!title.isEmpty()) {
        qsizetype last = title.size() - 1;
        if (last > 0 && title.at(last).isLowSurrogate() && title.at(last - 1).isHighSurrogate()) --last;
        if (!isTrailingClutter(QStringView(title).mid(last))) return;
        title.truncate(last);
    }
}

// Segment separators of a suggestion, in the order they are applied.
constexpr std::array<const char*, 6> kSeparators = {" - ", " | ", " – ", " — ", " · ", " • "};

// Spaces and tabs, not line breaks.
bool isBlank(QChar c) {
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

} // namespace

QString PrivacyList::trimmedBlanks(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start)))
        ++start;
    while (end > start && isBlank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString PrivacyList::cleanTitle(const QString& title) {
    static const QRegularExpression suffix(QString::fromUtf8(kBrowserSuffix),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    QString cleaned = SitePattern::bounded(title);
    // Repeats until nothing changes, so an emoji after the browser's name or a name given twice
    // goes too.
    for (;;) {
        const QString before = cleaned;
        stripLeadingFormat(cleaned);
        stripTrailingClutter(cleaned);
        const QRegularExpressionMatch m = suffix.match(cleaned);
        if (m.hasMatch()) cleaned.remove(m.capturedStart(), m.capturedLength());
        if (cleaned == before) return cleaned;
    }
}

bool PrivacyList::siteMatches(const GuardedSite& site, const QString& cleanedTitle) {
    return SitePattern::matches(site.pattern, cleanedTitle);
}

std::optional<GuardedSite> PrivacyList::privateSite(const QString& title,
                                                    const std::optional<QString>& bundleID,
                                                    const QSet<QString>& mutedNames) const {
    if (!bundleID || !isBrowser(*bundleID) || title.isEmpty()) return std::nullopt;
    const QString cleaned = cleanTitle(title);
    for (const GuardedSite& site : sites_) {
        if (mutedNames.contains(site.name)) continue;
        if (siteMatches(site, cleaned)) return site;
    }
    return std::nullopt;
}

QStringList PrivacyList::openBrowserTitles(const std::vector<CaptureWindow>& windows) {
    QStringList titles;
    for (const CaptureWindow& w : windows) {
        if (!w.onScreen || w.layer != 0 || !w.title) continue;
        const QString cleaned = cleanTitle(*w.title);
        if (cleaned.isEmpty() || titles.contains(cleaned)) continue;
        if (!w.owningApplication || !isBrowser(w.owningApplication->appId)) continue;
        titles.append(cleaned);
    }
    return titles;
}

QStringList PrivacyList::openBrowserTitles(const std::vector<WindowInfo>& windows) {
    std::vector<CaptureWindow> captureWindows;
    captureWindows.reserve(windows.size());
    for (const WindowInfo& w : windows) {
        CaptureWindow c;
        c.windowID = w.number;
        c.title = w.name;
        c.owningApplication = RunningApplication{w.ownerAppId, w.ownerPid, w.ownerName, {}};
        c.layer = w.layer;
        c.onScreen = w.onScreen;
        captureWindows.push_back(std::move(c));
    }
    return openBrowserTitles(captureWindows);
}

GuardedSite PrivacyList::suggestedSite(const QString& title) {
    const QString cleaned = cleanTitle(title);
    for (const GuardedSite& p : presets())
        if (siteMatches(p, cleaned)) return p;
    QString name = cleaned;
    for (const char* utf8 : kSeparators) {
        const QString separator = QString::fromUtf8(utf8);
        const qsizetype at = name.lastIndexOf(separator);
        if (at >= 0) name = name.mid(at + separator.size());
    }
    name = trimmedBlanks(name);
    return GuardedSite{
        name, QString::fromUtf8("(^|[\\s|\\-–—·•])") + SitePattern::escaped(name) + QStringLiteral("$"),
        QStringLiteral("globe")};
}

} // namespace vx
