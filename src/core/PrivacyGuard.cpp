#include "core/PrivacyGuard.h"
#include "core/ModelTexts.h"

#include "model/StageSettings.h"
#include "privacy/PrivacyList.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"

namespace vx {

PrivacyGuard::PrivacyGuard(Host& host, const Platform& platform, const PrivacyList& list,
                           const StageSettings& settings, CaptureEngine& engine)
    : host_(host), platform_(platform), list_(list), settings_(settings), engine_(engine) {}

// --- the guarded applications ----------------------------------------------------------------------

QSet<QString> PrivacyGuard::unmutedGuardedIDs(const QSet<QString>& ids) const {
    QSet<QString> out;
    for (const auto& id : ids)
        if (!host_.mutedPrivacy().contains(QStringLiteral("app:") + id)) out.insert(id);
    return out;
}

bool PrivacyGuard::isGuardedApp(const std::optional<QString>& appId) const {
    if (!appId || list_.isEmpty() || host_.guardPaused()) return false;
    return unmutedGuardedIDs(list_.guardedBundleIDs()).contains(*appId);
}

bool PrivacyGuard::isMuted(const QString& key) const {
    return host_.guardPaused() || host_.mutedPrivacy().contains(key);
}

ContentFilter PrivacyGuard::displayFilter(const CaptureDisplay& display) const {
    std::vector<RunningApplication> excluding;
    if (ownApp_) excluding.push_back(*ownApp_);
    excluding.insert(excluding.end(), hiddenApps_.begin(), hiddenApps_.end());
    if (settings_.quietOn())
        excluding.insert(excluding.end(), notificationApps_.begin(), notificationApps_.end());
    return ContentFilter::display(display, std::move(excluding));
}

PrivacyGuard::Hidden PrivacyGuard::takeContent(const ShareableContent& content) {
    ownApp_.reset();
    for (const auto& app : content.applications)
        if (app.pid == platform_.ownPid) {
            ownApp_ = app;
            break;
        }
    Hidden hidden;
    if (!list_.isEmpty() && !host_.guardPaused()) hidden.appIds = unmutedGuardedIDs(list_.guardedBundleIDs());
    std::vector<RunningApplication> newHidden;
    QSet<qint64> newPIDs;
    notificationApps_.clear();
    for (const auto& app : content.applications) {
        if (hidden.appIds.contains(app.appId)) {
            newHidden.push_back(app);
            newPIDs.insert(app.pid);
        }
        if (platform_.notificationAppIds.contains(app.appId)) notificationApps_.push_back(app);
    }
    hidden.changed = newPIDs != hiddenPIDs_;
    hiddenApps_ = std::move(newHidden);
    hiddenPIDs_ = std::move(newPIDs);
    return hidden;
}

QCoro::Task<> PrivacyGuard::applyGuard(bool hiddenChanged) {
    const auto& current = host_.current();
    if (!current) co_return;
    if (const auto* w = current->window()) {
        if (w->owningApplication && isGuardedApp(w->owningApplication->appId))
            co_await host_.takeOffStage(false);
        co_return;
    }
    if (const auto* d = current->display(); d && hiddenChanged) co_await host_.recaptureDisplay(*d);
    if (guardHold_) {
        guardHold_ = false;
        engine_.frozen = host_.frozen();
        if (host_.errorMessage() && host_.errorMessage()->startsWith(QStringLiteral("The picture is held")))
            host_.setErrorMessage(std::nullopt);
    }
}

void PrivacyGuard::hold() {
    guardHold_ = true;
    engine_.frozen = true;
}

void PrivacyGuard::endHold() {
    guardHold_ = false;
}

// --- the veil and the badge --------------------------------------------------------------------------

void PrivacyGuard::veil(std::optional<std::uint32_t> window) {
    veilWindow_ = window;
    veiledAt_ = platform_.clock->now();
    if (veiled_) return;
    veiled_ = true;
    showVeil();
}

void PrivacyGuard::unveil() {
    if (badgedWindow_) {
        badgedWindow_.reset();
        ++badge_.number;
        if (badge_.visible) badge_.orderOut();
    }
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
                name + (onList ? QStringLiteral(" is on your privacy list")
                               : QStringLiteral(" keeps this window private")));
}

void PrivacyGuard::setSiteHidden(bool hidden) {
    if (hidden == siteHidden_) return;
    siteHidden_ = hidden;
    showVeil();
}

void PrivacyGuard::checkSites() {}
void PrivacyGuard::checkGuard() {}

} // namespace vx
