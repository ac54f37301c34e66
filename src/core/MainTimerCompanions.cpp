// Companion windows: the shared application's dialogs and menus join the stage through a capture
// of the display with only those windows, cropped to the shared window.
#include "core/CompanionWindows.h"
#include "base/LogCategories.h"
#include "core/MainTimer.h"
#include "core/ModelTexts.h"

#include "stage/CaptureEngine.h"
#include "stage/StageView.h"

#include <algorithm>

namespace vx {

void MainTimer::checkCompanions(std::uint32_t windowID) {
    const double now = platform_.clock->now();
    // A firing every 0.1 s checks every time, whatever the rounding of the clock.
    if (now - lastCompanionCheck_ < 0.1 - 1e-9) return;
    const auto& current = host_.current();
    const CaptureWindow* shared = current ? current->window() : nullptr;
    if (host_.pictureHeld() || !sourceRect_ || !shared || !shared->owningApplication) return;
    lastCompanionCheck_ = now;
    std::vector<std::uint32_t> found;
    if (sourceOnScreen_) {
        for (const WindowInfo& entry : platform_.windowList->windowsAbove(windowID))
            if (auto number = companionOf(entry, sourceRect_->qt(), shared->owningApplication->pid))
                found.push_back(*number);
    }
    if (found == companions_) return;
    companions_ = std::move(found);
    restartCompanions();
}

void MainTimer::restartCompanions() {
    const auto alive = lifetime_.token();
    spawn(
        [](MainTimer* self, Lifetime::Token alive, std::shared_ptr<AsyncMutex> runs) -> QCoro::Task<> {
            auto turn = co_await runs->lock();
            if (!alive) co_return;
            co_await self->showCompanions();
        }(this, alive, companionRuns_),
        "companion windows");
}

QCoro::Task<> MainTimer::showCompanions() {
    const int generation = ++companionSwitch_;
    const auto& current = host_.current();
    const CaptureWindow* shared = current ? current->window() : nullptr;
    if (!shared || !sourceRect_) co_return;
    const QRectF kept = sourceRect_->qt();
    const QString id = current->id;
    const ContentFilter alone = ContentFilter::window(*shared);
    const QSizeF size = engine_.frameSize();
    const auto alive = lifetime_.token();
    // Whether this run still speaks for what is on stage.
    auto overtaken = [&] {
        return !alive || generation != companionSwitch_ || !host_.current() ||
               host_.current()->id != id;
    };

    if (companions_.empty()) {
        if (!companionScreen_ || overtaken()) co_return;
        companionScreen_.reset();
        if (StageView* view = host_.stageView()) view->holdPicture(true);
        try {
            co_await host_.retargetCapture(alone, size, std::nullopt);
        } catch (const std::exception& e) {
            if (alive) companionFailed(failureText(e));
        }
        co_return;
    }

    std::vector<std::uint32_t> wanted = companions_;
    wanted.push_back(shared->windowID);
    ShareableContent content;
    try {
        content = co_await platform_.screenCapture->shareableContent(ContentQuery{false, true});
    } catch (const std::exception&) {
        co_return;
    }
    if (overtaken()) co_return;
    const auto display = std::find_if(content.displays.begin(), content.displays.end(), [&](const auto& d) {
        return d.frame.adjusted(-1, -1, 1, 1).contains(kept);
    });
    // A window across two displays stays captured alone.
    if (display == content.displays.end()) co_return;
    std::vector<CaptureWindow> included;
    for (const CaptureWindow& w : content.windows)
        if (std::find(wanted.begin(), wanted.end(), w.windowID) != wanted.end()) included.push_back(w);
    const QRectF crop = kept.translated(-display->frame.topLeft());
    companionScreen_ = ScreenRect(display->frame);
    if (StageView* view = host_.stageView()) view->holdPicture(true);
    std::optional<QString> failure;
    try {
        co_await host_.retargetCapture(ContentFilter::displayIncluding(*display, std::move(included)), size,
                                       crop);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!alive || !failure) co_return;
    companionFailed(*failure);
    // The stream may have taken the display's crop before refusing the display: back to the window
    // alone, so the audience never sees the lone window cut by the display's crop.
    if (overtaken()) co_return;
    companionScreen_.reset();
    try {
        co_await host_.retargetCapture(alone, size, std::nullopt);
    } catch (const std::exception& e) {
        if (alive) companionFailed(failureText(e));
    }
}

void MainTimer::companionFailed(const QString& failure) {
    if (StageView* view = host_.stageView()) view->dropHold();
    qCWarning(lcCapture).noquote() << QStringLiteral("Velantrix: couldn't show the window's dialogs: ") + failure;
}

} // namespace vx
