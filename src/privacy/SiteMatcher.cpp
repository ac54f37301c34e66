#include "privacy/SiteMatcher.h"

#include "privacy/PrivacyList.h"
#include "privacy/SitePattern.h"

namespace vx {

SiteMatcher::SiteMatcher(const QList<GuardedSite>& sites) {
    for (const GuardedSite& site : sites) {
        SiteRegex expression = SitePattern::compiled(site.pattern);
        if (site.pattern.isEmpty() || !expression.isValid()) {
            unusable_.append(site.name);
            if (site.name.trimmed().isEmpty()) continue; // nothing left to recognise it by
            expression = SitePattern::compiled(PrivacyList::wordsSite(site.name).pattern);
        }
        sites_.push_back({site, expression});
    }
}

std::optional<GuardedSite> SiteMatcher::match(const QString& title, const QString& appId,
                                              const QSet<QString>& muted) const {
    if (sites_.empty() || title.isEmpty() || !PrivacyList::isBrowser(appId)) return std::nullopt;
    return matchCleaned(PrivacyList::cleanTitle(title), muted);
}

std::optional<GuardedSite> SiteMatcher::matchCleaned(const QString& cleanedTitle,
                                                     const QSet<QString>& muted) const {
    const QString title = SitePattern::bounded(cleanedTitle);
    for (std::size_t i = 0; i < sites_.size(); ++i) {
        if (muted.contains(sites_[i].site.name)) continue;
        if (outcome(i, title) != SiteRegex::Outcome::NoMatch) return sites_[i].site;
    }
    return std::nullopt;
}

SiteRegex::Outcome SiteMatcher::outcome(std::size_t index, const QString& cleanedTitle) const {
    auto it = verdicts_.find(cleanedTitle);
    if (it == verdicts_.end()) {
        if (verdicts_.size() >= kRememberedTitles) verdicts_.clear();
        it = verdicts_.insert(cleanedTitle, std::vector<std::optional<SiteRegex::Outcome>>(sites_.size()));
    }
    std::optional<SiteRegex::Outcome>& verdict = (*it)[index];
    if (!verdict) {
        verdict = sites_[index].expression.search(cleanedTitle);
        const QString& name = sites_[index].site.name;
        if (*verdict == SiteRegex::Outcome::Undecided && !tooCostly_.contains(name)) tooCostly_.append(name);
    }
    return *verdict;
}

} // namespace vx
