#pragma once
#include "privacy/GuardedSite.h"
#include "privacy/SiteRegex.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace vx {

// A list's private sites compiled once, for the checks that run on every tick. A site whose
// pattern cannot be used (empty, or not compiling: possible through a demo profile) still guards
// its name as whole words, and is reported in `unusable()` so that the presenter hears of it.
// A search that gives up counts as a match, and its site is reported in `tooCostly()`. What each
// site says of a title is remembered, so a title is searched once, not on every tick.
class SiteMatcher {
public:
    // Titles whose verdicts are remembered; a full memory starts over.
    static constexpr qsizetype kRememberedTitles = 256;

    SiteMatcher() = default;
    explicit SiteMatcher(const QList<GuardedSite>& sites);

    bool empty() const { return sites_.empty(); }
    // The first site, in list order and skipping muted names, that a window of `appId` shows in
    // its title, or could not be ruled out; nothing for a window that is not a browser's.
    std::optional<GuardedSite> match(const QString& title, const QString& appId,
                                     const QSet<QString>& muted) const;
    // The same for an already cleaned title.
    std::optional<GuardedSite> matchCleaned(const QString& cleanedTitle, const QSet<QString>& muted) const;
    // Names of the sites whose own pattern cannot be used, in list order.
    const QStringList& unusable() const { return unusable_; }
    // Names of the sites whose search gave up on some title, in the order it happened.
    const QStringList& tooCostly() const { return tooCostly_; }

private:
    struct Compiled {
        GuardedSite site;
        SiteRegex expression;
    };
    SiteRegex::Outcome outcome(std::size_t index, const QString& cleanedTitle) const;

    std::vector<Compiled> sites_;
    QStringList unusable_;
    mutable QStringList tooCostly_;
    // Per cleaned title, each site's outcome once known.
    mutable QHash<QString, std::vector<std::optional<SiteRegex::Outcome>>> verdicts_;
};

} // namespace vx
