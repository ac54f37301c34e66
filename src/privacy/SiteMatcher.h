#pragma once
#include "privacy/GuardedSite.h"

#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

namespace vx {

// A list's private sites compiled once, for the checks that run on every tick. A site whose
// pattern cannot be used (empty, or not compiling: possible through a demo profile) still guards
// its name as whole words, and is reported in `unusable()` so that the presenter hears of it.
class SiteMatcher {
public:
    SiteMatcher() = default;
    explicit SiteMatcher(const QList<GuardedSite>& sites);

    bool empty() const { return sites_.empty(); }
    // The first site, in list order and skipping muted names, that a window of `appId` shows in
    // its title; nothing for a window that is not a browser's.
    std::optional<GuardedSite> match(const QString& title, const QString& appId,
                                     const QSet<QString>& muted) const;
    // The first site, in list order and skipping muted names, found in an already cleaned title.
    std::optional<GuardedSite> matchCleaned(const QString& cleanedTitle, const QSet<QString>& muted) const;
    // Names of the sites whose own pattern cannot be used, in list order.
    const QStringList& unusable() const { return unusable_; }

private:
    struct Compiled {
        GuardedSite site;
        QRegularExpression expression;
    };
    std::vector<Compiled> sites_;
    QStringList unusable_;
};

} // namespace vx
