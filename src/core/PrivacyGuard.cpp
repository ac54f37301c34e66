#include "core/PrivacyGuard.h"
#include "core/ModelTexts.h"

#include "base/AppId.h"
#include "base/Async.h"
#include "model/StageSettings.h"
#include "privacy/PrivacyList.h"
#include "privacy/SitePattern.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"

namespace vx {

namespace {

const QString kHeldPrefix = QStringLiteral("The picture is held");
const QString kHeld =
    QStringLiteral("The picture is held: an app on your privacy list is open and can't be left "
                   "out yet. Close its window, or take the screen off stage.");
const QString kTabEnd = QStringLiteral("Switch tabs to show it again.");

QString tooCostlyLine(const QString& siteName) {
    return QStringLiteral("The private site \u201c") + siteName +
           QStringLiteral("\u201d has a pattern that takes too long to check, so tabs it can't check are "
                          "kept off stage. Fix it in the privacy settings.");
}

// Application ids from window classes come in any case ("Dunst" for "dunst").
bool containsFolded(const QSet<QString>& ids, const QString& id) {
    for (const QString& candidate : ids)
        if (candidate.compare(id, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace

PrivacyGuard::PrivacyGuard(Host& host, const Platform& platform, PrivacyList& list,
                           const StageSettings& settings, CaptureEngine& engine)
    : host_(host), platform_(platform), list_(list), settings_(settings), engine_(engine), badge_(platform),
      retryTimer_(platform.clock) {}

PrivacyGuard::~PrivacyGuard() = default;

// --- the guarded applications ----------------------------------------------------------------------

bool PrivacyGuard::watching() const {
    return !list_.isEmpty() && !host_.guardPaused();
}

QSet<QString> PrivacyGuard::unmutedGuardedIDs(const QSet<QString>& ids) const {
    QSet<QString> out;
    for (const auto& id : ids)
        if (!host_.mutedPrivacy().contains(QStringLiteral("app:") + id)) out.insert(id);
    return out;
}

QSet<QString> PrivacyGuard::mutedSiteNames() const {
    static const QString prefix = QStringLiteral("site:");
    QSet<QString> names;
    for (const QString& key : host_.mutedPrivacy())
        if (key.startsWith(prefix)) names.insert(key.mid(prefix.size()));
    return names;
}

std::optional<QString> PrivacyGuard::hiddenAppOf(const PinnedSource& pin) const {
    if (pin.displayID) return std::nullopt;
    for (const RunningApplication& app : hiddenApps_) {
        // A pin stored before pins kept the application id knows the application by name only.
        if (pin.appId.isEmpty() ? app.name != pin.app : app.appId != pin.appId) continue;
        return app.name.isEmpty() ? pin.app : app.name;
    }
    return std::nullopt;
}

bool PrivacyGuard::isGuardedApp(const std::optional<QString>& appId) const {
    if (!appId || !watching()) return false;
    return unmutedGuardedIDs(list_.guardedBundleIDs()).contains(*appId);
}

bool PrivacyGuard::isMuted(const QString& key) const {
    return host_.guardPaused() || host_.mutedPrivacy().contains(key);
}

ContentFilter PrivacyGuard::displayFilter(const CaptureDisplay& display) const {
    std::vector<RunningApplication> excluding;
    // Before the first listing the program still knows itself: the stage never shows the stage.
    if (ownApp_)
        excluding.push_back(*ownApp_);
    else if (platform_.ownPid > 0)
        excluding.push_back(RunningApplication{QString::fromLatin1(kAppId), platform_.ownPid, {}, {}});
    excluding.insert(excluding.end(), hiddenApps_.begin(), hiddenApps_.end());
    for (const auto& [pid, newcomer] : newcomers_)
        if (!hiddenPIDs_.contains(pid) && isGuardedApp(newcomer.owner.appId))
            excluding.push_back(newcomer.owner);
    if (settings_.quietOn())
        excluding.insert(excluding.end(), notificationApps_.begin(), notificationApps_.end());
    return ContentFilter::display(display, std::move(excluding));
}

PrivacyGuard::Hidden PrivacyGuard::takeContent(const ShareableContent& content) {
    ownApp_.reset();
    QSet<qint64> listed;
    for (const auto& app : content.applications) {
        listed.insert(app.pid);
        if (app.pid == platform_.ownPid && !ownApp_) ownApp_ = app;
    }
    Hidden hidden;
    if (watching()) hidden.appIds = unmutedGuardedIDs(list_.guardedBundleIDs());
    std::vector<RunningApplication> newHidden;
    QSet<qint64> newPIDs;
    notificationApps_.clear();
    for (const auto& app : content.applications) {
        if (hidden.appIds.contains(app.appId)) {
            newHidden.push_back(app);
            newPIDs.insert(app.pid);
        }
        if (containsFolded(platform_.notificationAppIds, app.appId)) notificationApps_.push_back(app);
    }
    hidden.changed = newPIDs != hiddenPIDs_;
    hiddenApps_ = std::move(newHidden);
    hiddenPIDs_ = std::move(newPIDs);
    // A newcomer stays left out until the service lists it, or until its window is gone unseen.
    for (auto it = newcomers_.begin(); it != newcomers_.end();) {
        const bool gone = !listed.contains(it->first) && !platform_.windowList->window(it->second.window);
        if (hiddenPIDs_.contains(it->first) || gone || !isGuardedApp(it->second.owner.appId))
            it = newcomers_.erase(it);
        else
            ++it;
    }
    return hidden;
}

QCoro::Task<> PrivacyGuard::applyGuard(bool /*hiddenChanged*/) {
    // The running filter, not the last reload's verdict, decides whether a display needs a new
    // one: an earlier update may have failed.
    const std::optional<StageSource> current = host_.current();
    if (!current) co_return;
    const auto alive = lifetime_.token();
    if (const auto* w = current->window()) {
        if (!w->owningApplication || !isGuardedApp(w->owningApplication->appId)) co_return;
        co_await host_.takeOffStage(false);
        if (!alive) co_return;
        host_.setErrorMessage(onPrivacyList(current->detail) +
                              QStringLiteral(", so it was taken off stage."));
        co_return;
    }
    if (const auto* d = current->display()) {
        co_await guardDisplay(*d);
        co_return;
    }
    reviewHold();
}

// --- the hold ----------------------------------------------------------------------------------------

const CaptureDisplay* PrivacyGuard::displayOnStage() const {
    const auto& current = host_.current();
    return current ? current->display() : nullptr;
}

QSet<qint64> PrivacyGuard::filteredPIDs() const {
    QSet<qint64> pids;
    const auto& filter = engine_.filter();
    if (!filter || filter->kind() != ContentFilter::Kind::DisplayExcludingApplications) return pids;
    for (const RunningApplication& app : filter->excludedApplications())
        pids.insert(app.pid);
    return pids;
}

QSet<qint64> PrivacyGuard::newGuardedPIDs() const {
    QSet<qint64> out;
    if (!watching()) return out;
    const QSet<QString> ids = unmutedGuardedIDs(list_.guardedBundleIDs());
    const QSet<qint64> filtered = filteredPIDs();
    // A window just made may not be on screen yet, and shows the moment it is.
    for (const auto& [pid, newcomer] : newcomers_)
        if (!filtered.contains(pid) && ids.contains(newcomer.owner.appId)) out.insert(pid);
    QSet<qint64> running;
    for (const RunningApplication& app : platform_.workspace->runningApplications())
        if (app.pid > 0 && ids.contains(app.appId) && !filtered.contains(app.pid)) running.insert(app.pid);
    if (running.isEmpty()) return out;
    for (const WindowInfo& entry : platform_.windowList->onScreenWindows())
        if (entry.layer == 0 && running.contains(entry.ownerPid)) out.insert(entry.ownerPid);
    return out;
}

void PrivacyGuard::hold() {
    guardHold_ = true;
    ++holdsPlaced_;
    engine_.hold(HoldReason::guard);
}

void PrivacyGuard::endHold() {
    guardHold_ = false;
    engine_.release(HoldReason::guard);
}

void PrivacyGuard::endHoldAnswered(std::uint64_t placedAtFilter) {
    // A hold placed while the show's capture started may be for a window its filter never knew.
    if (guardHold_ && (holdsPlaced_ == placedAtFilter || newGuardedPIDs().isEmpty())) endHold();
}

void PrivacyGuard::reviewHold() {
    if (!guardHold_) return;
    if (!watching() || !displayOnStage() || newGuardedPIDs().isEmpty()) {
        endHold();
        if (host_.errorMessage() && host_.errorMessage()->startsWith(kHeldPrefix))
            host_.setErrorMessage(std::nullopt);
        return;
    }
    host_.setErrorMessage(kHeld);
}

QCoro::Task<bool> PrivacyGuard::updateFilter(CaptureDisplay display) {
    const auto& running = engine_.filter();
    // Only a running capture of this display is retargeted; a show in progress brings its own.
    if (!running || running->kind() != ContentFilter::Kind::DisplayExcludingApplications ||
        running->capturedDisplay().displayID != display.displayID)
        co_return true;
    const ContentFilter wanted = displayFilter(display);
    if (*running == wanted) co_return true;
    const auto alive = lifetime_.token();
    bool ok = true;
    try {
        co_await host_.retargetCapture(wanted, captureSize(wanted.contentRect().size(), wanted.pointPixelScale()),
                                       std::nullopt);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok && alive) scheduleRetry();
    co_return ok;
}

QCoro::Task<> PrivacyGuard::guardDisplay(CaptureDisplay display) {
    const auto alive = lifetime_.token();
    const bool updated = co_await updateFilter(display);
    if (!alive) co_return;
    // The capture still shows what it should leave out: the picture stays still meanwhile.
    if (!updated && !newGuardedPIDs().isEmpty() && displayOnStage()) hold();
    reviewHold();
}

void PrivacyGuard::scheduleRetry() {
    if (retryTimer_.isActive()) return;
    const auto alive = lifetime_.token();
    retryTimer_.start(kRetryInterval, false, [this, alive] {
        if (!alive) return;
        if (const CaptureDisplay* d = displayOnStage()) spawn(guardDisplay(*d), "display filter retry");
    });
}

void PrivacyGuard::checkGuard() {
    if (!watching() && !guardHold_) return;
    if (!displayOnStage()) return;
    const double now = platform_.clock->now();
    if (now - lastGuardCheck_ <= (guardHold_ ? kHeldCheckInterval : kCheckInterval)) return;
    lastGuardCheck_ = now;
    if (!guardHold_) {
        if (newGuardedPIDs().isEmpty()) return;
        hold();
    }
    spawn(host_.reloadSources(), "guard reload");
}

void PrivacyGuard::windowCreated(std::uint32_t window, const RunningApplication& owner) {
    if (owner.pid <= 0 || owner.pid == platform_.ownPid || !isGuardedApp(owner.appId)) return;
    if (!hiddenPIDs_.contains(owner.pid)) newcomers_[owner.pid] = Newcomer{owner, window};
    const CaptureDisplay* display = displayOnStage();
    if (!display || filteredPIDs().contains(owner.pid)) return;
    // Still before the window can be mapped: the picture stops here and moves again once the
    // capture leaves the new process out.
    hold();
    spawn(guardDisplay(*display), "guard a new window");
}

void PrivacyGuard::applicationWillLaunch(const RunningApplication& application) {
    if (!isGuardedApp(application.appId) || !displayOnStage()) return;
    if (application.pid > 0 && filteredPIDs().contains(application.pid)) return;
    hold();
}

void PrivacyGuard::applicationDidLaunch(const RunningApplication& application) {
    if (isGuardedApp(application.appId)) spawn(host_.reloadSources(), "source reload");
}

// --- private sites -------------------------------------------------------------------------------------

const SiteMatcher& PrivacyGuard::matcher() const {
    // Compiled again only when the list's sites changed.
    if (!matcher_ || matchedSites_ != list_.sites()) {
        matchedSites_ = list_.sites();
        matcher_.emplace(matchedSites_);
    }
    return *matcher_;
}

std::optional<GuardedSite> PrivacyGuard::privateSiteOfWindow(const CaptureWindow& window) const {
    if (!watching() || matcher().empty() || !window.owningApplication) return std::nullopt;
    QString title;
    if (auto entry = platform_.windowList->window(window.windowID); entry && entry->name)
        title = *entry->name;
    else
        title = window.title.value_or(QString());
    return matcher().match(title, window.owningApplication->appId, mutedSiteNames());
}

std::optional<std::pair<GuardedSite, std::uint32_t>>
PrivacyGuard::privateSiteOnDisplay(const CaptureDisplay& display) const {
    if (!watching() || matcher().empty()) return std::nullopt;
    const QSet<QString> muted = mutedSiteNames();
    // Every browser window that meets the display counts, covered or not.
    for (const WindowInfo& entry : platform_.windowList->onScreenWindows()) {
        if (entry.layer != 0 || !entry.name || entry.name->isEmpty() || !entry.bounds) continue;
        if (!entry.bounds->intersects(display.frame)) continue;
        if (auto site = matcher().match(*entry.name, entry.ownerAppId, muted))
            return std::pair(*site, entry.number);
    }
    return std::nullopt;
}

void PrivacyGuard::checkSites() {
    std::optional<std::pair<GuardedSite, std::uint32_t>> found;
    if (const auto& current = host_.current()) {
        if (const auto* w = current->window()) {
            if (auto site = privateSiteOfWindow(*w)) found = std::pair(*site, w->windowID);
        } else if (const auto* d = current->display()) {
            found = privateSiteOnDisplay(*d);
        }
    }
    if (found) {
        // A new source clears the status line after this check; a veil without its line would
        // leave the presenter guessing, so an empty line gets it back. A site whose pattern gives
        // up says so instead: that needs fixing.
        if (!siteHidden_ || !host_.errorMessage())
            host_.setErrorMessage(matcher().tooCostly().contains(found->first.name)
                                      ? tooCostlyLine(found->first.name)
                                      : QStringLiteral("A ") + found->first.name +
                                            QStringLiteral(" tab is private, so the stage is blurred. ") +
                                            kTabEnd);
        if (!siteHidden_) {
            siteHidden_ = true;
            showVeil();
        }
        badgeSite(found->second, found->first.name);
    } else {
        const auto badged = std::exchange(siteWindow_, std::nullopt);
        if (siteHidden_) {
            siteHidden_ = false;
            showVeil();
            if (badged && badgedWindow_ == badged) dropBadge();
            if (host_.errorMessage() && host_.errorMessage()->endsWith(kTabEnd))
                host_.setErrorMessage(std::nullopt);
        }
    }
    // After the matching, which finds the patterns that give up, and after the tab's line: a
    // pattern that needs fixing is the more lasting news.
    reportUnusableSites();
}

void PrivacyGuard::reportUnusableSites() {
    const SiteMatcher& m = matcher();
    const bool unusableChanged = m.unusable() != reportedUnusable_;
    const bool costlyGrew = m.tooCostly() != reportedTooCostly_ && !m.tooCostly().isEmpty();
    reportedUnusable_ = m.unusable();
    reportedTooCostly_ = m.tooCostly();
    if (costlyGrew)
        host_.setErrorMessage(tooCostlyLine(m.tooCostly().last()));
    else if (unusableChanged && !m.unusable().isEmpty())
        host_.setErrorMessage(QStringLiteral("The private site \u201c") + m.unusable().first() +
                              QStringLiteral("\u201d has a pattern that can't be used, so only its name "
                                             "is matched. Fix it in the privacy settings."));
}

void PrivacyGuard::badgeSite(std::uint32_t window, const QString& siteName) {
    if (siteWindow_ == window) return;
    siteWindow_ = window;
    showPrivateBadge(std::nullopt, window, siteName, true);
}

void PrivacyGuard::addPrivateSite(const GuardedSite& site) {
    if (site.name.isEmpty() || !SitePattern::isValid(site.pattern) || list_.hasSite(site.name)) return;
    list_.setSites(list_.sites() + QList<GuardedSite>{site});
    list_.sortSites();
    list_.saveSites();
}

// --- the veil and the badge --------------------------------------------------------------------------

void PrivacyGuard::veil(std::optional<std::uint32_t> window) {
    veilWindow_ = window;
    veiledAt_ = platform_.clock->now();
    if (veiled_) return;
    veiled_ = true;
    showVeil();
}

void PrivacyGuard::dropBadge() {
    badgedWindow_.reset();
    ++badge_.number;
    if (badge_.visible) badge_.orderOut();
}

void PrivacyGuard::unveil() {
    if (badgedWindow_) dropBadge();
    veilWindow_.reset();
    veiledAt_ = platform_.clock->now();
    if (veiled_) {
        veiled_ = false;
        showVeil();
    }
}

void PrivacyGuard::showVeil() {
    StageView* view = host_.stageView();
    if (!view) return;
    if (veiled_ || siteHidden_) {
        view->setVeil(
            std::make_pair(veiled_ ? QStringLiteral("Private window") : QStringLiteral("Private tab"),
                           QStringLiteral("Not shared with the audience")));
        view->hideNameTag();
    } else {
        view->setVeil(std::nullopt);
    }
}

void PrivacyGuard::reportPrivateApp(const QString& name) {
    veil(std::nullopt);
    host_.setErrorMessage(
        name +
        QStringLiteral(" is private, so the stage is blurred. Choose another window to show it again."));
}

void PrivacyGuard::refuseWindow(const CaptureWindow& window, const QString& detail) {
    reportPrivateApp(orThat(detail));
    const QString owner = window.owningApplication ? window.owningApplication->name : QString();
    showPrivateBadge(std::nullopt, window.windowID, orThis(owner.isEmpty() ? detail : owner), true);
}

void PrivacyGuard::showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                                    const QString& name, bool onList) {
    if (!settings_.privateBadgeOn()) return;
    std::optional<WindowInfo> match;
    for (const auto& entry : platform_.windowList->onScreenWindows()) {
        if (entry.number == 0 || !entry.bounds) continue;
        if (windowID) {
            if (entry.number == *windowID) match = entry;
        } else if (pid) {
            if (entry.ownerPid == *pid && entry.layer == 0 && entry.bounds->width() > 200 &&
                entry.bounds->height() > 150)
                match = entry;
        }
        if (match) break;
    }
    if (!match || badgedWindow_ == match->number) return;
    badgedWindow_ = match->number;
    badge_.show(*match->bounds, match->number,
                onList ? onPrivacyList(name) : name + QStringLiteral(" keeps this window private"));
}

void PrivacyGuard::setSiteHidden(bool hidden) {
    if (hidden == siteHidden_) return;
    siteHidden_ = hidden;
    showVeil();
}

} // namespace vx
