// Follow focus: the window the presenter brings to the front follows onto the stage. And the
// stage window's place right behind a meeting application's front window, so it heads the
// meeting's share list.
#include "core/AppModel.h"
#include "core/ModelTexts.h"

#include "stage/StageWindowController.h"

#include <QMetaObject>

namespace vx {

namespace {

// Each application under its other-platform identifier, then its ids on Linux (desktop-file
// ids, Flatpak ids, WM_CLASS classes). Applications without a Linux build keep only the first.
using IdTable = std::initializer_list<std::initializer_list<const char*>>;

const IdTable kZoom = {{"us.zoom.xos", "us.zoom.Zoom", "zoom"}};
const IdTable kTeams = {
    {"com.microsoft.teams2", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux"},
    {"com.microsoft.teams", "teams", "microsoft teams - preview"},
};
const IdTable kWebex = {
    {"Cisco-Systems.Spark", "webex", "CiscoCollabHost"},
    {"com.cisco.webexmeetingsapp"},
};

QSet<QString> foldedIds(std::initializer_list<IdTable> tables) {
    QSet<QString> ids;
    for (const IdTable& table : tables)
        for (const auto& app : table)
            for (const char* id : app)
                ids.insert(QString::fromLatin1(id).toCaseFolded());
    return ids;
}

// A window may be restacked when it is shown, not minimised and not in full screen.
bool canBeOrdered(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized() && !window->isFullScreen();
}

} // namespace

bool AppModel::isIgnoredFrontApp(const QString& appId) {
    // The meeting applications: going back to look at the participants shares nothing.
    static const QSet<QString> ids = foldedIds(
        {kZoom, kTeams, kWebex,
         IdTable{{"com.webex.meetingmanager"}, {"com.hnc.Discord", "discord", "com.discordapp.Discord"}}});
    return ids.contains(appId.toCaseFolded());
}

bool AppModel::isMeetingApp(const QString& appId) {
    static const QSet<QString> ids = foldedIds({kZoom, kTeams, kWebex, IdTable{{"com.apple.FaceTime"}}});
    return !appId.isEmpty() && ids.contains(appId.toCaseFolded());
}

// --- follow focus ------------------------------------------------------------------------------------

void AppModel::appActivated(const RunningApplication& application) {
    QPointer<AppModel> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, application] {
            if (!self) return;
            self->startFollowTask();
            self->keepStageFirstInShareList(application);
        },
        Qt::QueuedConnection);
}

AppModel::FrontAnswer AppModel::frontWindow() const {
    const auto app = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    if (!app || app->pid == platform_.ownPid) return {};
    if (isIgnoredFrontApp(app->appId)) return {};
    const auto number = frontWindowID(app->pid, 200, 150);
    if (!number) return {};
    if (isGuardedApp(app->appId)) return {FrontAnswer::Kind::guarded, 0};
    return {FrontAnswer::Kind::window, *number};
}

void AppModel::checkFollow() {
    if (!following_ || followTask) return;
    const double now = platform_.clock->now();
    if (now - lastFollowCheck <= 0.4) return;
    lastFollowCheck = now;
    const FrontAnswer front = frontWindow();
    switch (front.kind) {
    case FrontAnswer::Kind::none:
        return;
    case FrontAnswer::Kind::guarded:
        if (veiled || !current_) return;
        break;
    case FrontAnswer::Kind::window:
        if (!veiled) {
            if (front.window == currentWindowID() ||
                std::find(companions.begin(), companions.end(), front.window) != companions.end())
                return;
        } else if (veilWindow == front.window && now - veiledAt <= 2.0) {
            // A window that cannot be shared is tried again every 2 s.
            return;
        }
        break;
    }
    startFollowTask();
}

void AppModel::startFollowTask() {
    if (!following_) return;
    if (followTask) followTask->cancel();
    const CancelToken token;
    followTask = token;
    std::weak_ptr<bool> alive = alive_;
    spawn(
        [](AppModel* self, std::weak_ptr<bool> alive, CancelToken token) -> QCoro::Task<> {
            co_await sleepFor(self->platform_.clock, 0.15);
            if (token.cancelled() || alive.expired()) co_return;
            co_await self->followFront(token);
        }(this, alive, token),
        "follow focus");
}

QCoro::Task<> AppModel::followFront(CancelToken token) {
    std::weak_ptr<bool> alive = alive_;
    // Only the task that still owns the handle clears it: a cancelled one was replaced.
    auto finish = [this, token] {
        if (!token.cancelled()) followTask.reset();
    };
    if (!following_ || !hasScreenAccess_) {
        finish();
        co_return;
    }
    const FrontAnswer front = frontWindow();
    const auto app = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    const QString appName = app ? app->name : QString();
    switch (front.kind) {
    case FrontAnswer::Kind::none:
        finish();
        co_return;
    case FrontAnswer::Kind::guarded:
        veilWindow.reset();
        veiledAt = platform_.clock->now();
        if (!veiled) {
            veiled = true;
            setVeil();
        }
        showPrivateBadge(app ? std::optional<qint64>(app->pid) : std::nullopt, std::nullopt, orThis(appName),
                         true);
        if (!current_) reportPrivateFront(orThat(appName));
        finish();
        co_return;
    case FrontAnswer::Kind::window:
        break;
    }
    if (front.window == currentWindowID() ||
        std::find(companions.begin(), companions.end(), front.window) != companions.end()) {
        unveil();
        finish();
        co_return;
    }
    ShareableContent content;
    try {
        content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
    } catch (const std::exception&) {
        // The next check tries again.
        if (!alive.expired()) finish();
        co_return;
    }
    if (alive.expired()) co_return;
    // The presenter may have moved on while the answer was on its way.
    if (token.cancelled() || !following_ || frontWindow() != front) {
        finish();
        co_return;
    }
    for (const CaptureWindow& w : content.windows) {
        if (w.windowID != front.window) continue;
        co_await show(StageSource::fromWindow(w, platform_.appIcon), std::nullopt, true);
        if (!alive.expired()) finish();
        co_return;
    }
    // Left out of the answer: the window keeps itself out of capture.
    const auto nowApp = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    const QString name = nowApp ? nowApp->name : QString();
    veilWindow = front.window;
    veiledAt = platform_.clock->now();
    if (!veiled) {
        veiled = true;
        setVeil();
    }
    showPrivateBadge(std::nullopt, front.window, orThis(name), false);
    if (!current_) reportPrivateFront(orThat(name));
    finish();
}

void AppModel::reportPrivateFront(const QString& name) {
    setErrorMessage(
        name + QStringLiteral(" is private, so nothing is shared. Switch to another window to share it."));
}

// --- the stage window first in the share list --------------------------------------------------------

void AppModel::bringStageForward() {
    if (!stage_) return;
    QWidget* window = stage_->window;
    const auto app = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    if (app && app->pid != platform_.ownPid) {
        if (const auto front = frontWindowID(app->pid, 200, 120)) {
            if (canBeOrdered(window)) platform_.windowList->orderBelow(window->winId(), *front);
            return;
        }
    }
    if (canBeOrdered(window)) platform_.windowList->orderFront(window->winId());
}

void AppModel::keepStageFirstInShareList(const RunningApplication& app) {
    if (!settings_->stageFirstInShareList() || !isMeetingApp(app.appId)) return;
    if (shareListTask) shareListTask->cancel();
    const CancelToken token;
    shareListTask = token;
    spawn(orderStageBelow(app, token), "stage first in share list");
}

QCoro::Task<> AppModel::orderStageBelow(RunningApplication app, CancelToken token) {
    std::weak_ptr<bool> alive = alive_;
    // The meeting application orders its own windows after its activation first.
    co_await sleepFor(platform_.clock, 0.25);
    if (token.cancelled() || alive.expired()) co_return;
    const auto front = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    if (!front || front->pid != app.pid) co_return;
    const auto window = frontWindowID(app.pid, 200, 120);
    if (!window) co_return;
    if (stage_ && canBeOrdered(stage_->window))
        platform_.windowList->orderBelow(stage_->window->winId(), *window);
}

} // namespace vx
