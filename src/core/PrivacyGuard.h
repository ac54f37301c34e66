#pragma once
#include "core/StageHost.h"
#include "base/Lifetime.h"
#include "base/Clock.h"
#include "model/StageSource.h"
#include "platform/ContentFilter.h"
#include "platform/Platform.h"
#include "privacy/GuardedSite.h"
#include "privacy/PrivateBadge.h"
#include "privacy/SiteMatcher.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class CaptureEngine;
class PrivacyList;
class StageSettings;
class StageView;

// The privacy guard as the stage model runs it: which applications are left out of display
// captures, whether a guarded window may go on stage, the hold of a display's picture while a
// guarded application may show on it, the veil over the stage and the badge over a private
// window. Main thread only.
//
// A display capture leaves out what its running filter says, which is not always what the guard
// wants: an update of the filter can fail. The guard therefore keeps the processes it wants left
// out (`hiddenPIDs`) apart from those the running capture leaves out (`filteredPIDs`), holds the
// picture while a guarded window is on screen that the capture still shows, and retries a failed
// update every second.
class PrivacyGuard {
public:
    // What the guard needs of the model.
    class Host : public virtual StageHost {
    public:
        virtual bool guardPaused() const = 0;
        virtual const QSet<QString>& mutedPrivacy() const = 0;
        virtual const std::optional<QString>& errorMessage() const = 0;
        virtual QCoro::Task<> takeOffStage(bool animated) = 0;
        // The capture's owner points it at the guard's new filter; throws CaptureError.
        virtual QCoro::Task<> retargetCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) = 0;
        virtual QCoro::Task<> reloadSources() = 0;

    protected:
        ~Host() = default;
    };

    // The guard's retries and delayed checks.
    static constexpr double kCheckInterval = 0.1;
    static constexpr double kHeldCheckInterval = 1.0;
    static constexpr double kRetryInterval = 1.0;

    PrivacyGuard(Host& host, const Platform& platform, PrivacyList& list, const StageSettings& settings,
                 CaptureEngine& engine);
    ~PrivacyGuard();

    // --- the guarded applications
    bool isGuardedApp(const std::optional<QString>& appId) const;
    // Let on stage for now, or the guard paused.
    bool isMuted(const QString& key) const;
    QSet<QString> unmutedGuardedIDs(const QSet<QString>& ids) const;
    // The names of the private sites let on stage for now.
    QSet<QString> mutedSiteNames() const;
    // The name of the hidden application, running now, whose window the pin stands for.
    std::optional<QString> hiddenAppOf(const PinnedSource& pin) const;
    // A display capture without this program, the hidden applications (with those that just made
    // a window) and, in quiet mode, the notification banners.
    ContentFilter displayFilter(const CaptureDisplay& display) const;

    // What a new answer of the capture service hides: the application ids left out, and whether
    // the hidden processes changed.
    struct Hidden {
        QSet<QString> appIds;
        bool changed = false;
    };
    Hidden takeContent(const ShareableContent& content);
    // After a source reload: a guarded window comes off stage, a display's filter is brought in
    // line with the hidden applications, and a hold ends once nothing guarded shows any more.
    QCoro::Task<> applyGuard(bool hiddenChanged);

    // --- the hold
    // The timer's look at a display on stage: holds the picture when a guarded application shows
    // a window that the capture does not leave out yet, and reloads the sources.
    void checkGuard();
    // A window (and the process behind it) that an application made just now.
    void windowCreated(std::uint32_t window, const RunningApplication& owner);
    // The desktop's launch notices: before a launch the picture is held while a display is on
    // stage; after it the sources are reloaded.
    void applicationWillLaunch(const RunningApplication& application);
    void applicationDidLaunch(const RunningApplication& application);
    void hold();
    // The model's part of ending the hold (the stage cleared or another source shown).
    void endHold();
    // How many times the picture was held so far: a show notes it when it makes its filter.
    std::uint64_t holdsPlaced() const { return holdsPlaced_; }
    // A display's show is in force with its filter, made when `holdsPlaced()` was `placedAtFilter`:
    // the hold ends if that filter answers it, that is, if it was placed before, or if no guarded
    // window lies outside the filter now.
    void endHoldAnswered(std::uint64_t placedAtFilter);
    // Processes of guarded applications with a window on screen that the running capture does
    // not leave out.
    QSet<qint64> newGuardedPIDs() const;
    // The processes the running display capture leaves out; empty without one.
    QSet<qint64> filteredPIDs() const;

    // --- private sites
    // The tab guard: veils the stage while the window on stage, or a browser window over the
    // display on stage, shows a private site.
    void checkSites();
    // The private site the window shows, by its current title.
    std::optional<GuardedSite> privateSiteOfWindow(const CaptureWindow& window) const;
    // The first private site that a browser window meeting the display shows, covered or not,
    // with that window's number.
    std::optional<std::pair<GuardedSite, std::uint32_t>>
    privateSiteOnDisplay(const CaptureDisplay& display) const;
    // Sites whose pattern cannot be used: they guard their name only.
    const QStringList& unusableSites() const { return matcher().unusable(); }
    // Sites whose search gave up on a title: that tab counted as private.
    const QStringList& tooCostlySites() const { return matcher().tooCostly(); }
    // Adds a site as every way of adding one does: refused when its name is empty, its pattern
    // does not compile or the name is listed.
    void addPrivateSite(const GuardedSite& site);

    // --- the veil and the badge
    // Veils the stage for a private window (`window`, when known, is tried again later).
    void veil(std::optional<std::uint32_t> window);
    void unveil();
    void reportPrivateApp(const QString& name);
    // A guarded window asked to go on stage: veils the stage and badges the window; `detail`
    // names its application when the window's owner has no name.
    void refuseWindow(const CaptureWindow& window, const QString& detail);
    void showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                          const QString& name, bool onList);
    // Shows the veil state on the stage view.
    void showVeil();
    void setSiteHidden(bool hidden);

    bool veiled() const { return veiled_; }
    bool siteHidden() const { return siteHidden_; }
    bool held() const { return guardHold_; }
    const std::optional<std::uint32_t>& badgedWindow() const { return badgedWindow_; }
    const std::optional<std::uint32_t>& veilWindow() const { return veilWindow_; }
    double veiledAt() const { return veiledAt_; }
    const std::optional<RunningApplication>& ownApp() const { return ownApp_; }
    const std::vector<RunningApplication>& hiddenApps() const { return hiddenApps_; }
    const QSet<qint64>& hiddenPIDs() const { return hiddenPIDs_; }
    PrivateBadge& badge() { return badge_; }

private:
    const SiteMatcher& matcher() const;
    // Names a site whose pattern needs fixing on the status line, once per change.
    void reportUnusableSites();
    bool watching() const;
    const CaptureDisplay* displayOnStage() const;
    // Brings the running display capture's filter in line with `displayFilter`; false when the
    // update failed (a retry is then due in a second).
    QCoro::Task<bool> updateFilter(CaptureDisplay display);
    // Ends the hold when nothing guarded needs it, else says why the picture stays still.
    void reviewHold();
    // Updates the filter, holds the picture while the capture still shows a guarded window, and
    // ends the hold once none shows.
    QCoro::Task<> guardDisplay(CaptureDisplay display);
    void scheduleRetry();
    void badgeSite(std::uint32_t window, const QString& siteName);
    // Forgets the marked window and takes its badge away at once.
    void dropBadge();

    Host& host_;
    Platform platform_;
    PrivacyList& list_;
    const StageSettings& settings_;
    CaptureEngine& engine_;
    PrivateBadge badge_;

    bool veiled_ = false;
    bool siteHidden_ = false;
    bool guardHold_ = false;
    std::uint64_t holdsPlaced_ = 0;
    double lastGuardCheck_ = -1e9;
    std::optional<std::uint32_t> badgedWindow_;
    std::optional<std::uint32_t> veilWindow_;
    std::optional<std::uint32_t> siteWindow_; // the browser window badged for a private site
    double veiledAt_ = -1e9;
    std::optional<RunningApplication> ownApp_;
    std::vector<RunningApplication> hiddenApps_;
    QSet<qint64> hiddenPIDs_;
    std::vector<RunningApplication> notificationApps_;
    // Guarded applications that made a window since the capture service last listed them, by
    // process: left out at once, before the window can show.
    struct Newcomer {
        RunningApplication owner;
        std::uint32_t window = 0;
    };
    std::map<qint64, Newcomer> newcomers_;
    Timer retryTimer_;
    mutable QList<GuardedSite> matchedSites_;
    mutable std::optional<SiteMatcher> matcher_;
    QStringList reportedUnusable_;
    QStringList reportedTooCostly_;
    Lifetime lifetime_; // last: ends first
};

} // namespace vx
