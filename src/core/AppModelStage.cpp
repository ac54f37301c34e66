// Sources, screen access and putting sources on stage.
#include "core/AppModel.h"
#include "core/ModelTexts.h"

#include "base/TraceLog.h"
#include "privacy/PrivacyList.h"
#include "privacy/PrivateBadge.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

#include <QCoreApplication>

namespace vx {

namespace {

// Application names, then titles, by code points after canonical normalisation; case-sensitive.
// Compared as code points, not UTF-16 units, so characters beyond the BMP sort after U+FFFF.
bool sourceLess(const StageSource& a, const StageSource& b) {
    auto key = [](const QString& s) { return s.normalized(QString::NormalizationForm_C).toUcs4(); };
    const auto da = key(a.detail), db = key(b.detail);
    if (da != db) return da < db;
    return key(a.title) < key(b.title);
}

} // namespace

// --- the source list ---------------------------------------------------------------------------

QCoro::Task<> AppModel::reloadSources() {
    if (isSample) co_return;
    // Overlapping reloads: only the newest answer counts, so a stale list can never bring back
    // a window the guard has since hidden, nor access that was withdrawn meanwhile.
    const quint64 request = ++reloadRequest_;
    setHasScreenAccess(platform_.permissions->screenRecordingAllowed());
    lastReload = platform_.clock->now();
    if (!hasScreenAccess_) {
        setSources({});
        co_return;
    }
    std::weak_ptr<bool> alive = alive_;
    ShareableContent content;
    try {
        content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
    } catch (const std::exception& e) {
        if (alive.expired() || request != reloadRequest_) co_return;
        setSources({});
        if (hasScreenAccess_)
            setErrorMessage(QStringLiteral("Couldn't list screens and windows: ") + failureText(e));
        else
            setErrorMessage(std::nullopt);
        co_return;
    }
    if (alive.expired() || request != reloadRequest_) co_return;

    const qint64 ownPid = platform_.ownPid;
    ownApp.reset();
    for (const auto& app : content.applications)
        if (app.pid == ownPid) {
            ownApp = app;
            break;
        }
    QSet<QString> hidden;
    if (!guarded_->isEmpty() && !guardPaused_) hidden = unmutedGuardedIDs(guarded_->guardedBundleIDs());
    std::vector<RunningApplication> newHidden;
    QSet<qint64> newPIDs;
    notificationApps.clear();
    for (const auto& app : content.applications) {
        if (hidden.contains(app.appId)) {
            newHidden.push_back(app);
            newPIDs.insert(app.pid);
        }
        if (platform_.notificationAppIds.contains(app.appId)) notificationApps.push_back(app);
    }
    const bool hiddenChanged = newPIDs != hiddenPIDs;
    hiddenApps = std::move(newHidden);
    hiddenPIDs = std::move(newPIDs);

    QList<StageSource> displays;
    for (std::size_t i = 0; i < content.displays.size(); ++i)
        displays << StageSource::fromDisplay(content.displays[i], int(i));
    QList<StageSource> windows;
    for (const auto& w : content.windows) {
        if (w.layer != 0 || !w.title || w.title->isEmpty()) continue;
        const auto& owner = w.owningApplication;
        if (owner && owner->pid == ownPid) continue;
        if (hidden.contains(owner ? owner->appId : QString())) continue;
        if (!(w.frame.width() > 200 && w.frame.height() > 150)) continue;
        windows << StageSource::fromWindow(w, platform_.appIcon);
    }
    std::stable_sort(windows.begin(), windows.end(), sourceLess);
    setSources(displays + windows);
    setHasScreenAccess(true);
    if (errorMessage_ && errorMessage_->startsWith(QStringLiteral("Couldn't list")))
        setErrorMessage(std::nullopt);
    co_await applyGuard(hiddenChanged);
}

std::optional<std::uint32_t> AppModel::frontWindowID(qint64 pid, double minWidth, double minHeight) const {
    return platform_.windowList->frontWindow(pid, minWidth, minHeight);
}

std::optional<QString> AppModel::windowTitle(std::uint32_t number) const {
    const auto entry = platform_.windowList->window(number);
    if (!entry) return std::nullopt;
    return entry->name;
}

bool AppModel::isCornerWidget(const QRectF& window, const QRectF& other) {
    const double dx = window.left() - other.left();
    const double dy = window.top() - other.top();
    return window.width() <= 120 && window.height() <= 32 && dx >= -1 && dx <= 16 && dy >= -1 && dy <= 16;
}

// --- screen access -----------------------------------------------------------------------------

void AppModel::requestScreenAccess() {
    askedForScreenAccess_ = true;
    setHasScreenAccess(platform_.permissions->screenRecordingAllowed());
    if (hasScreenAccess_) return;
    if (!standardDefaults_->boolFor(QStringLiteral("requestedScreenAccess"))) {
        standardDefaults_->set(QStringLiteral("requestedScreenAccess"), true);
        platform_.permissions->requestScreenRecording();
        return;
    }
    platform_.permissions->openAccessSettings(QStringLiteral("screen-recording"));
}

void AppModel::recheckScreenAccess() {
    if (hasScreenAccess_ || !platform_.permissions->screenRecordingAllowed()) return;
    setHasScreenAccess(true);
    spawn(reloadSources(), "source reload");
}

// --- privacy guard, as far as the stage model needs it -------------------------------------------

QSet<QString> AppModel::unmutedGuardedIDs(const QSet<QString>& ids) const {
    QSet<QString> out;
    for (const auto& id : ids)
        if (!mutedPrivacy_.contains(QStringLiteral("app:") + id)) out.insert(id);
    return out;
}

bool AppModel::isGuardedApp(const std::optional<QString>& appId) const {
    if (!appId || guarded_->isEmpty() || guardPaused_) return false;
    return unmutedGuardedIDs(guarded_->guardedBundleIDs()).contains(*appId);
}

bool AppModel::isMuted(const QString& key) const {
    return guardPaused_ || mutedPrivacy_.contains(key);
}

ContentFilter AppModel::displayFilter(const CaptureDisplay& display) const {
    std::vector<RunningApplication> excluding;
    if (ownApp) excluding.push_back(*ownApp);
    excluding.insert(excluding.end(), hiddenApps.begin(), hiddenApps.end());
    if (settings_->quietOn())
        excluding.insert(excluding.end(), notificationApps.begin(), notificationApps.end());
    return ContentFilter::display(display, std::move(excluding));
}

QCoro::Task<> AppModel::applyGuard(bool hiddenChanged) {
    if (!current_) co_return;
    if (const auto* w = current_->window()) {
        if (w->owningApplication && isGuardedApp(w->owningApplication->appId)) co_await takeOffStage(false);
        co_return;
    }
    if (const auto* d = current_->display(); d && hiddenChanged) co_await recaptureDisplay(*d);
    if (guardHold) {
        guardHold = false;
        engine_->frozen = frozen_;
        if (errorMessage_ && errorMessage_->startsWith(QStringLiteral("The picture is held")))
            setErrorMessage(std::nullopt);
    }
}

void AppModel::setVeil() {
    if (!stageView_) return;
    if (veiled || siteHidden) {
        stageView_->veil =
            std::make_pair(veiled ? QStringLiteral("Private window") : QStringLiteral("Private tab"),
                           QStringLiteral("Not shared with the audience"));
        hideNameTag();
    } else {
        stageView_->veil.reset();
    }
    stageView_->setVeil();
}

void AppModel::checkSites() {
    // Private browser tabs are matched by the privacy guard's own check, which this version does
    // not run yet; nothing on stage is blurred for a tab.
}

void AppModel::hideNameTag() {
    if (!stageView_) return;
    ++stageView_->nameNumber;
    if (stageView_->nameBox->opacity() != 0)
        animateChanges(0.4, TimingCurve::linear(), [&] { stageView_->nameBox->setOpacity(0); });
}

void AppModel::reportPrivateApp(const QString& name) {
    veilWindow.reset();
    veiledAt = platform_.clock->now();
    if (!veiled) {
        veiled = true;
        setVeil();
    }
    setErrorMessage(
        name +
        QStringLiteral(" is private, so the stage is blurred. Choose another window to show it again."));
}

void AppModel::showPrivateBadge(std::optional<qint64> pid, std::optional<std::uint32_t> windowID,
                                const QString& name, bool onList) {
    if (!settings_->privateBadgeOn()) return;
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
    if (!match || badgedWindow == match->number) return;
    badgedWindow = match->number;
    privateBadge_->show(*match->bounds, match->number,
                        name + (onList ? QStringLiteral(" is on your privacy list")
                                       : QStringLiteral(" keeps this window private")));
}

// --- putting sources on stage --------------------------------------------------------------------

QCoro::Task<> AppModel::show(StageSource source, std::optional<StageSettings::Transition> transition,
                             bool keepFollowing) {
    std::weak_ptr<bool> alive = alive_;
    if (!keepFollowing && following_) setFollowing(false);
    stopCountdown();

    std::optional<ContentFilter> filter;
    if (source.isSample()) co_return;
    if (const auto* d = source.display()) {
        if (!keepFollowing) countFeature(Telemetry::Feature::screenShown);
        filter = displayFilter(*d);
    } else if (const auto* w = source.window()) {
        if (!keepFollowing) countFeature(Telemetry::Feature::windowShown);
        if (w->owningApplication && isGuardedApp(w->owningApplication->appId)) {
            reportPrivateApp(orThat(source.detail));
            showPrivateBadge(
                std::nullopt, w->windowID,
                orThis(w->owningApplication->name.isEmpty() ? source.detail : w->owningApplication->name),
                true);
            co_return;
        }
        filter = ContentFilter::window(*w);
    }
    // Only requests that reach the capture overtake earlier ones: a refused window leaves a
    // show still on its way to run its course, as the stream will show it.
    const quint64 request = ++stageRequest_;
    const QSizeF pixels = captureSize(filter->contentRect().size(), filter->pointPixelScale());
    if (stageView_) {
        stageView_->transitionOnce = transition;
        stageView_->holdPicture(false);
    }
    companions.clear();
    companionScreen.reset();
    ++companionSwitch;
    setFrozen(false);
    guardHold = false;
    engine_->frozen = false;

    try {
        co_await engine_->startCapture(*filter, pixels, std::nullopt);
    } catch (const std::exception& e) {
        if (alive.expired() || request != stageRequest_) co_return;
        if (stageView_) stageView_->dropHold();
        // The stream kept what an overtaken show put there; the model says so.
        if (auto overtaken = std::exchange(overtakenShow_, std::nullopt))
            showSucceeded(overtaken->source, overtaken->scale, overtaken->pixels);
        setErrorMessage(QStringLiteral("Couldn't show ") + source.title + QStringLiteral(": ") +
                        failureText(e));
        co_return;
    }
    if (alive.expired()) co_return;
    if (request != stageRequest_) {
        overtakenShow_ = OvertakenShow{source, filter->pointPixelScale(), pixels};
        co_return;
    }
    overtakenShow_.reset();
    showSucceeded(source, filter->pointPixelScale(), pixels);
}

void AppModel::showSucceeded(const StageSource& source, double scale, QSizeF pixels) {
    unveil();
    const bool same = current_ && current_->id == source.id;
    setCurrent(source);
    checkSites();
    if (!same) {
        const auto* w = source.window();
        if (w && settings_->nameTagOn() && !siteHidden) {
            if (stageView_) {
                QImage icon;
                if (w->owningApplication) {
                    QIcon i = platform_.appIcon ? platform_.appIcon(w->owningApplication->pid) : QIcon();
                    if (i.isNull()) i = w->owningApplication->icon;
                    if (!i.isNull()) icon = i.pixmap(128, 128).toImage();
                }
                stageView_->showNameTag(icon,
                                        w->owningApplication ? w->owningApplication->name : source.detail);
            }
        } else {
            hideNameTag();
        }
    }
    // A new picture starts with a clean canvas, also when the same source is shown again.
    if (stageView_) stageInk().clear();
    saveLastSetup();
    setLastSetup(std::nullopt);
    sourceScale = scale;
    sourceRect.reset();
    sourceShape.reset();
    shapeChecked = platform_.clock->now() - 0.75;
    if (stageView_) {
        stageView_->sourceAspect = pixels.width() / pixels.height();
        stageView_->layout();
    }
    setErrorMessage(std::nullopt);
    std::weak_ptr<bool> alive = alive_;
    engine_->awaited = CaptureEngine::Awaited{2, [this, alive] {
                                                  if (!alive.expired() && stageView_)
                                                      stageView_->releaseHold();
                                              }};
}

QCoro::Task<> AppModel::takeOffStage(bool animated) {
    const quint64 request = ++stageRequest_;
    std::weak_ptr<bool> alive = alive_;
    if (stageView_) {
        if (animated)
            stageView_->holdPicture(false);
        else
            stageView_->dropHold();
    }
    co_await engine_->stopCapture();
    if (alive.expired()) co_return;
    overtakenShow_.reset();
    // The capture is stopped whatever came after, so the model says so; a newer show owns the
    // held picture and the status line.
    clearStage();
    if (request != stageRequest_) co_return;
    if (stageView_) stageView_->releaseHold();
    setErrorMessage(std::nullopt);
}

} // namespace vx
