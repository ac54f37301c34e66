#include "core/SourceList.h"

#include "core/ModelTexts.h"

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

SourceList::SourceList(Host& host, const Platform& platform, bool sample)
    : host_(host), platform_(platform), sample_(sample) {}

QCoro::Task<> SourceList::reload() {
    if (sample_) co_return;
    // A stale answer can never bring back a window the guard has since hidden. A reload that
    // began after this call and has finished already serves it.
    const quint64 asked = ++asked_;
    const auto alive = lifetime_.token();
    const std::shared_ptr<AsyncMutex> reloads = reloads_;
    ShareableContent content;
    Hidden hidden;
    {
        auto lock = co_await reloads->lock();
        if (!alive || served_ >= asked) co_return;
        served_ = asked_;
        host_.setHasScreenAccess(platform_.permissions->screenRecordingAllowed());
        host_.sourcesReloading();
        if (!host_.hasScreenAccess()) {
            host_.setSources({});
            co_return;
        }
        try {
            content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
        } catch (const std::exception& e) {
            if (!alive) co_return;
            host_.setSources({});
            if (host_.hasScreenAccess())
                host_.setErrorMessage(QStringLiteral("Couldn't list screens and windows: ") + failureText(e));
            else
                host_.setErrorMessage(std::nullopt);
            co_return;
        }
        if (!alive) co_return;

        const qint64 ownPid = platform_.ownPid;
        hidden = host_.takeContent(content);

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
        host_.setSources(displays + windows);
        host_.setHasScreenAccess(true);
        const auto& shown = host_.errorMessage();
        if (shown && shown->startsWith(QStringLiteral("Couldn't list"))) host_.setErrorMessage(std::nullopt);
    }
    // Outside the lock: guarding may reload again.
    co_await host_.applyGuard(hidden.changed);
}

} // namespace vx
