#pragma once
#include <QRegularExpression>
#include <QString>
#include <QStringView>

namespace vx {

// Regular expressions of the privacy guard: private-site patterns, the browser-name suffix and
// the character tests of title cleaning. Patterns come from the presenter, stored files and demo
// profiles, so they are compiled once and cached, matched only against bounded titles, and a
// pattern that does not compile never matches.
class SitePattern {
public:
    // Case-insensitive, with Unicode properties for \b, \w, \s and the like.
    static constexpr QRegularExpression::PatternOptions kOptions =
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

    // Titles longer than this keep their beginning and end, joined by an ellipsis, so that
    // anchored patterns still see both ends.
    static constexpr qsizetype kMaxTitleLength = 1024;

    // The compiled form of `pattern`, from the cache (compiled on first use).
    static QRegularExpression compiled(const QString& pattern);
    // True when the pattern is not empty and compiles.
    static bool isValid(const QString& pattern);
    // Unanchored search of `pattern` in `title` (bounded first); false for an empty or invalid pattern.
    static bool matches(const QString& pattern, const QString& title);
    // `text` escaped so that it matches itself literally.
    static QString escaped(const QString& text);
    // `title` cut to at most kMaxTitleLength UTF-16 units, never splitting a surrogate pair.
    static QString bounded(const QString& title);

    // How many patterns the cache holds (tests).
    static int cachedCount();
};

} // namespace vx
