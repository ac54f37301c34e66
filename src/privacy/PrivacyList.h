#pragma once
#include "privacy/GuardedApp.h"
#include "privacy/GuardedSite.h"
#include "platform/ShareableContent.h"
#include "platform/WindowList.h"
#include "base/StoredList.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QIcon;
class QWidget;

namespace vx {

class Defaults;
class DesktopEntryIndex;

// One named group of the built-in site presets.
struct PresetGroup {
    QString group;
    QList<GuardedSite> sites;
};

// What the presenter never wants on stage: guarded applications and private sites, kept in the
// application defaults. Main thread only.
//
// Every change of `apps` or `sites` is announced by `willChange` before it is made and by
// `changed` after it. A store observer connects to `willChange` with a queued connection, so
// that its handler runs later on the main queue and sees the new lists.
//
// Stored form: "guardedApps" and "privateSites" hold JSON arrays as data values; "guardedSites"
// is the older form (an array of site names), migrated on load. Entries that cannot be read are
// never thrown away: the readable ones load and the rest are kept under "<key>.unreadable".
class PrivacyList : public QObject {
    Q_OBJECT
public:
    explicit PrivacyList(std::shared_ptr<Defaults> defaults, QObject* parent = nullptr);

    const QList<GuardedApp>& apps() const { return apps_; }
    const QList<GuardedSite>& sites() const { return sites_; }
    // Replace a list as given (demo profiles): no sorting, checking or saving.
    void setApps(QList<GuardedApp> apps);
    void setSites(QList<GuardedSite> sites);
    const std::shared_ptr<Defaults>& defaults() const { return defaults_; }

    static QString key() { return QStringLiteral("guardedApps"); }
    static QString sitesKey() { return QStringLiteral("privateSites"); }
    static QString oldSitesKey() { return QStringLiteral("guardedSites"); }
    // Where the unreadable entries of `storeKey` are kept: an array of data values, each the
    // JSON text of one entry or the whole value when it was not a readable array.
    static QString unreadableKey(const QString& storeKey) { return vx::unreadableKey(storeKey); }

    // Queries.
    bool isEmpty() const { return apps_.isEmpty() && sites_.isEmpty(); }
    QSet<QString> guardedBundleIDs() const;
    bool isGuarded(const std::optional<QString>& bundleID) const;
    bool hasSite(const QString& name) const;

    // Built-in tables.
    static const QList<PresetGroup>& presetGroups();
    // The presets in order, groups flattened.
    static const QList<GuardedSite>& presets();
    static std::optional<GuardedSite> preset(const QString& name);
    // Application ids of the browsers whose window titles are examined.
    static const QSet<QString>& browserBundleIDs();
    // Whether `appId` names one of those browsers; the case of the id does not matter, because a
    // window's id may come from its WM_CLASS class ("Google-chrome", "Firefox").
    static bool isBrowser(const QString& appId);
    // The custom words site for `text`: matches the words where no letter or digit touches them.
    static GuardedSite wordsSite(const QString& text);

    // Edits: each announces the change; all but `apply` save at once.
    void addApp(const QString& bundleID, const QString& name);
    void removeApp(const QString& bundleID);
    void removeSite(const QString& name);
    void sortApps();
    void sortSites();
    void saveApps();
    void saveSites();
    // Sample lists: `apps` as given, then one site per name (the preset, else a words site).
    void apply(const QList<GuardedApp>& apps, const QStringList& siteNames);

    // Titles of browser windows.
    static QString cleanTitle(const QString& title);
    // `text` without spaces and tabs at either end (line breaks stay).
    static QString trimmedBlanks(const QString& text);
    static bool siteMatches(const GuardedSite& site, const QString& cleanedTitle);
    // The first site (in list order, skipping muted names) that the window's title shows.
    std::optional<GuardedSite> privateSite(const QString& title, const std::optional<QString>& bundleID,
                                           const QSet<QString>& mutedNames) const;
    // Cleaned titles of the browser windows among `windows` (front to back), each once.
    static QStringList openBrowserTitles(const std::vector<CaptureWindow>& windows);
    static QStringList openBrowserTitles(const std::vector<WindowInfo>& windows);
    // Adds the preset of that name, else a words site; ignores empty, invalid and listed names.
    void addSite(const QString& name);
    // A preset that matches the title, else a site for the title's last segment.
    static GuardedSite suggestedSite(const QString& title);

    // The running applications that could be added, once each, sorted by name (equal names keep
    // their order): all but this program, those without an id and those already listed. `running`
    // is what the workspace lists: one entry per process with windows the window manager manages.
    QList<GuardedApp> runningCandidates(const std::vector<RunningApplication>& running) const;
    // The application's icon: its desktop entry's, else a running copy's; null when none is known.
    static QIcon appIcon(const QString& bundleID, const std::vector<RunningApplication>& running,
                         const DesktopEntryIndex& entries);
    // (desktop-file id, name) of a desktop entry of type Application, or nothing.
    static std::optional<std::pair<QString, QString>> appFromDesktopFile(const QString& path);

Q_SIGNALS:
    void willChange();
    void changed();

private:
    void load();
    void loadSites();
    // Adds the sites the older key names; false when it holds no list of names.
    bool migrateOldSites();
    template <typename F> void edit(F&& change);

    std::shared_ptr<Defaults> defaults_;
    QList<GuardedApp> apps_;
    QList<GuardedSite> sites_;
};

} // namespace vx
