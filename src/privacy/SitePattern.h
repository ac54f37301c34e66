#pragma once
#include "platform/WindowText.h"
#include "privacy/SiteRegex.h"

#include <QString>

namespace vx {

// The private-site patterns: compiled once and cached, matched only against bounded titles under
// the limits of SiteRegex. Patterns come from the presenter, stored files and demo profiles, so a
// pattern that does not compile never matches, and one whose search gives up counts as a match:
// a tab that could not be judged stays off stage.
class SitePattern {
public:
    // Titles longer than this keep their beginning and end, joined by an ellipsis, so that
    // anchored patterns still see both ends.
    static constexpr qsizetype kMaxTitleLength = vx::kMaxTitleLength;

    // The compiled form of `pattern`, from the cache (compiled on first use).
    static SiteRegex compiled(const QString& pattern);
    // True when the pattern is not empty and compiles.
    static bool isValid(const QString& pattern);
    // Unanchored search of `pattern` in `title` (bounded first); false for an empty or invalid
    // pattern, true for a search that gave up.
    static bool matches(const QString& pattern, const QString& title);
    // `text` escaped so that it matches itself literally.
    static QString escaped(const QString& text);
    // `title` cut to at most kMaxTitleLength UTF-16 units, keeping both ends.
    static QString bounded(const QString& title);

    // How many patterns the cache holds (tests).
    static int cachedCount();
};

} // namespace vx
