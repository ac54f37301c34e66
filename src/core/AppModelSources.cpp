// The source list and screen-recording access.
#include "core/AppModel.h"

#include "core/CompanionWindows.h"
#include "core/ModelTexts.h"

#include "base/Defaults.h"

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
    if (isSample()) co_return;
    // Reloads run one after another: whoever awaits one finds a list read after its call, and a
    // stale answer can never bring back a window the guard has since hidden. A reload that began
    // after this call and has finished already serves it.
    const quint64 asked = ++reloadsAsked_;
    const auto alive = lifetime_.token();
    const std::shared_ptr<AsyncMutex> reloads = reloads_;
    ShareableContent content;
    PrivacyGuard::Hidden hidden;
    {
        auto lock = co_await reloads->lock();
        if (!alive || reloadsServed_ >= asked) co_return;
        reloadsServed_ = reloadsAsked_;
        setHasScreenAccess(platform_.permissions->screenRecordingAllowed());
        timer_->sourcesReloaded();
        if (!hasScreenAccess_) {
            setSources({});
            co_return;
        }
        try {
            content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
        } catch (const std::exception& e) {
            if (!alive) co_return;
            setSources({});
            if (hasScreenAccess_)
                setErrorMessage(QStringLiteral("Couldn't list screens and windows: ") + failureText(e));
            else
                setErrorMessage(std::nullopt);
            co_return;
        }
        if (!alive) co_return;

        const qint64 ownPid = platform_.ownPid;
        hidden = guard_->takeContent(content);

        QList<StageSource> displays;
        for (std::size_t i = 0; i < content.displays.size(); ++i)
            displays << StageSource::fromDisplay(content.displays[i], int(i));
        QList<StageSource> windows;
        for (const auto& w : content.windows) {
            if (w.layer != 0 || !w.title || w.title->isEmpty()) continue;
            const auto& owner = w.owningApplication;
            if (owner && owner->pid == ownPid) continue;
            if (hidden.appIds.contains(owner ? owner->appId : QString())) continue;
            if (!(w.frame.width() > 200 && w.frame.height() > 150)) continue;
            windows << StageSource::fromWindow(w, platform_.appIcon);
        }
        std::stable_sort(windows.begin(), windows.end(), sourceLess);
        setSources(displays + windows);
        setHasScreenAccess(true);
        if (errorMessage_ && errorMessage_->startsWith(QStringLiteral("Couldn't list")))
            setErrorMessage(std::nullopt);
    }
    // Outside the lock: guarding may reload again.
    co_await guard_->applyGuard(hidden.changed);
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
    return vx::isCornerWidget(window, other);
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

} // namespace vx
