#include "privacy/SiteMatcher.h"

#include "privacy/PrivacyList.h"
#include "privacy/SitePattern.h"

namespace vx {

SiteMatcher::SiteMatcher(const QList<GuardedSite>& sites) {
    for (const GuardedSite& site : sites) {
        QRegularExpression expression = SitePattern::compiled(site.pattern);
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
    for (const Compiled& c : sites_) {
        if (muted.contains(c.site.name)) continue;
        if (c.expression.match(cleanedTitle).hasMatch()) return c.site;
    }
    return std::nullopt;
}

} // namespace vx
