#include "privacy/PrivacyList.h"

#include "privacy/SitePattern.h"
#include "base/AppId.h"
#include "base/Defaults.h"
#include "base/StoredList.h"
#include "base/TraceLog.h"
#include "platform/AppIdentity.h"

#include <QCollator>
#include <QIcon>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <algorithm>

namespace vx {

namespace {

// Stable sort by name with the locale's case-insensitive order.
template <typename T> void sortByName(QList<T>& list) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(list.begin(), list.end(),
                     [&](const T& a, const T& b) { return collator.compare(a.name, b.name) < 0; });
}

} // namespace

PrivacyList::PrivacyList(std::shared_ptr<Defaults> defaults, QObject* parent)
    : QObject(parent), defaults_(std::move(defaults)) {
    load();
}

template <typename F> void PrivacyList::edit(F&& change) {
    Q_EMIT willChange();
    change();
    Q_EMIT changed();
}

void PrivacyList::setApps(QList<GuardedApp> apps) {
    edit([&] { apps_ = std::move(apps); });
}

void PrivacyList::setSites(QList<GuardedSite> sites) {
    edit([&] { sites_ = std::move(sites); });
}

void PrivacyList::load() {
    auto apps = readStoredList<GuardedApp>(*defaults_, key());
    keepAside(*defaults_, key(), apps.unreadable);
    apps_ = apps.entries;
    loadSites();
}

void PrivacyList::loadSites() {
    auto stored = readStoredList<GuardedSite>(*defaults_, sitesKey());
    QVariantList unreadable = stored.unreadable;
    QList<GuardedSite> sites;
    for (const GuardedSite& site : std::as_const(stored.entries)) {
        // A stored preset takes the current built-in pattern and symbol.
        if (auto p = preset(site.name)) {
            sites.append(*p);
        } else if (SitePattern::isValid(site.pattern)) {
            sites.append(site);
        } else {
            unreadable.append(elementText(site.toJson()));
        }
    }
    keepAside(*defaults_, sitesKey(), unreadable);
    if (stored.isArray) {
        sites_ = sites;
        // A damaged list may have lost sites the older key still names: take those over too.
        if (stored.unreadable.isEmpty() || !migrateOldSites()) return;
        saveSites();
        return;
    }
    migrateOldSites();
}

bool PrivacyList::migrateOldSites() {
    // The older form: a list of names, migrated by adding each (the first save removes it).
    const auto names = defaults_->arrayValue(oldSitesKey());
    if (!names) return false;
    const bool allText = std::all_of(names->begin(), names->end(),
                                     [](const QVariant& v) { return v.typeId() == QMetaType::QString; });
    if (!allText) return false;
    for (const QVariant& name : *names)
        addSite(name.toString());
    return true;
}

QSet<QString> PrivacyList::guardedBundleIDs() const {
    QSet<QString> ids;
    for (const GuardedApp& app : apps_)
        ids.insert(app.bundleID);
    return ids;
}

bool PrivacyList::isGuarded(const std::optional<QString>& bundleID) const {
    if (!bundleID) return false;
    return std::any_of(apps_.begin(), apps_.end(),
                       [&](const GuardedApp& a) { return a.bundleID == *bundleID; });
}

bool PrivacyList::hasSite(const QString& name) const {
    return std::any_of(sites_.begin(), sites_.end(),
                       [&](const GuardedSite& s) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<GuardedSite> PrivacyList::preset(const QString& name) {
    for (const GuardedSite& p : presets())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return p;
    return std::nullopt;
}

GuardedSite PrivacyList::wordsSite(const QString& text) {
    return GuardedSite{text,
                       QStringLiteral("(^|[^\\p{L}\\p{N}])") + SitePattern::escaped(text) +
                           QStringLiteral("($|[^\\p{L}\\p{N}])"),
                       QStringLiteral("globe")};
}

void PrivacyList::addApp(const QString& bundleID, const QString& name) {
    if (bundleID == QLatin1String(kAppId) || isGuarded(bundleID)) return;
    edit([&] {
        apps_.append(GuardedApp{bundleID, name});
        sortByName(apps_);
    });
    saveApps();
}

void PrivacyList::removeApp(const QString& bundleID) {
    edit([&] { apps_.removeIf([&](const GuardedApp& a) { return a.bundleID == bundleID; }); });
    saveApps();
}

void PrivacyList::removeSite(const QString& name) {
    edit([&] { sites_.removeIf([&](const GuardedSite& s) { return s.name == name; }); });
    saveSites();
}

void PrivacyList::sortApps() {
    edit([&] { sortByName(apps_); });
}

void PrivacyList::sortSites() {
    edit([&] { sortByName(sites_); });
}

void PrivacyList::saveApps() {
    defaults_->set(key(), encodeList(apps_));
}

void PrivacyList::saveSites() {
    defaults_->set(sitesKey(), encodeList(sites_));
    defaults_->remove(oldSitesKey());
}

void PrivacyList::apply(const QList<GuardedApp>& apps, const QStringList& siteNames) {
    QList<GuardedSite> sites;
    for (const QString& name : siteNames)
        sites.append(preset(name).value_or(wordsSite(name)));
    edit([&] {
        apps_ = apps;
        sites_ = sites;
    });
}

void PrivacyList::addSite(const QString& name) {
    const GuardedSite site = preset(name).value_or(wordsSite(name));
    if (site.name.isEmpty() || !SitePattern::isValid(site.pattern) || hasSite(site.name)) return;
    edit([&] {
        sites_.append(site);
        sortByName(sites_);
    });
    saveSites();
}

QList<GuardedApp> PrivacyList::runningCandidates(const std::vector<RunningApplication>& running) const {
    QList<GuardedApp> out;
    QSet<QString> offered;
    for (const RunningApplication& app : running) {
        if (app.appId.isEmpty() || app.appId == QLatin1String(kAppId) || isGuarded(app.appId)) continue;
        // The list holds one entry per process; an application running as several is offered once.
        if (offered.contains(app.appId)) continue;
        offered.insert(app.appId);
        out.append(GuardedApp{app.appId, app.name.isEmpty() ? app.appId : app.name});
    }
    sortByName(out);
    return out;
}

QIcon PrivacyList::appIcon(const QString& bundleID, const std::vector<RunningApplication>& running,
                           const DesktopEntryIndex& entries) {
    if (const DesktopEntry* entry = entries.byId(bundleID))
        if (QIcon icon = desktopEntryIcon(*entry); !icon.isNull()) return icon;
    for (const RunningApplication& app : running)
        if (app.appId == bundleID && !app.icon.isNull()) return app.icon;
    return {};
}

} // namespace vx
