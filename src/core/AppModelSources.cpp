// What the source list, the controllers and the views ask of windows, applications and access.
#include "core/AppModel.h"

#include "core/CompanionWindows.h"
#include "core/ModelTexts.h"

#include "base/Defaults.h"
#include "privacy/PrivacyList.h"
#include "stage/KeyWatcher.h"

namespace vx {

SourceList::Hidden AppModel::takeContent(const ShareableContent& content) {
    PrivacyGuard::Hidden hidden = guard_->takeContent(content);
    return {std::move(hidden.appIds), hidden.changed};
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

void AppModel::openAccessSettings(const QString& pane) {
    platform_.permissions->openAccessSettings(pane);
}

void AppModel::requestKeyAccess() {
    KeyWatcher::requestAccess(*platform_.permissions);
    updateKeycaps();
}

std::vector<RunningApplication> AppModel::runningApplications() const {
    return platform_.workspace ? platform_.workspace->runningApplications() : std::vector<RunningApplication>{};
}

QStringList AppModel::openBrowserTitles() const {
    return PrivacyList::openBrowserTitles(platform_.windowList->onScreenWindows());
}

} // namespace vx
