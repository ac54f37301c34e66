// Follow focus and the stage window's place in the share list.
#include "core/FollowFocus.h"
#include "core/ModelTexts.h"

#include <QMetaObject>
#include <QWidget>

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

FollowFocus::FollowFocus(Host& host, const Platform& platform, const StageSettings& settings)
    : host_(host), platform_(platform), settings_(settings) {}

bool FollowFocus::isIgnoredFrontApp(const QString& appId) {
    // The meeting applications: going back to look at the participants shares nothing.
    static const QSet<QString> ids = foldedIds(
        {kZoom, kTeams, kWebex,
         IdTable{{"com.webex.meetingmanager"}, {"com.hnc.Discord", "discord", "com.discordapp.Discord"}}});
    return ids.contains(appId.toCaseFolded());
}

bool FollowFocus::isMeetingApp(const QString& appId) {
    static const QSet<QString> ids = foldedIds({kZoom, kTeams, kWebex, IdTable{{"com.apple.FaceTime"}}});
    return !appId.isEmpty() && ids.contains(appId.toCaseFolded());
}

std::optional<std::uint32_t> FollowFocus::currentWindowID() const {
    const auto& current = host_.current();
    if (const auto* w = current ? current->window() : nullptr) return w->windowID;
    return std::nullopt;
}

std::optional<std::uint32_t> FollowFocus::frontWindowOf(qint64 pid, double minWidth, double minHeight) const {
    return platform_.windowList->frontWindow(pid, minWidth, minHeight);
}

// --- follow focus ------------------------------------------------------------------------------------

void FollowFocus::appActivated(const RunningApplication& application) {
    const auto alive = lifetime_.token();
    onMain([this, alive, application] {
        if (!alive) return;
        startFollowTask();
        keepStageFirstInShareList(application);
    });
}

FollowFocus::FrontAnswer FollowFocus::frontWindow() const {
    const auto app = platform_.workspace->frontmostApplication();
    if (!app || app->pid == platform_.ownPid) return {};
    if (isIgnoredFrontApp(app->appId)) return {};
    const auto number = frontWindowOf(app->pid, 200, 150);
    if (!number) return {};
    if (host_.isGuardedApp(app->appId)) return {FrontAnswer::Kind::guarded, 0};
    return {FrontAnswer::Kind::window, *number};
}

void FollowFocus::checkFollow() {
    if (!host_.following() || followTask_) return;
    const double now = platform_.clock->now();
    if (now - lastFollowCheck_ <= 0.4) return;
    lastFollowCheck_ = now;
    const FrontAnswer front = frontWindow();
    switch (front.kind) {
    case FrontAnswer::Kind::none:
        return;
    case FrontAnswer::Kind::guarded:
        if (host_.veiled() || !host_.current()) return;
        break;
    case FrontAnswer::Kind::window:
        if (!host_.veiled()) {
            if (front.window == currentWindowID() || host_.isCompanion(front.window)) return;
        } else if (host_.veilWindow() == front.window && now - host_.veiledAt() <= 2.0) {
            // A window that cannot be shared is tried again every 2 s.
            return;
        }
        break;
    }
    startFollowTask();
}

void FollowFocus::startFollowTask() {
    if (!host_.following()) return;
    if (followTask_) followTask_->cancel();
    const CancelToken token;
    followTask_ = token;
    const auto alive = lifetime_.token();
    spawn(
        [](FollowFocus* self, Lifetime::Token alive, CancelToken token) -> QCoro::Task<> {
            co_await sleepFor(self->platform_.clock, 0.15);
            if (token.cancelled() || !alive) co_return;
            co_await self->followFront(token);
        }(this, alive, token),
        "follow focus");
}

QCoro::Task<> FollowFocus::followFront(CancelToken token) {
    const auto alive = lifetime_.token();
    // Only the task that still owns the handle clears it: a cancelled one was replaced.
    auto finish = [this, token] {
        if (!token.cancelled()) followTask_.reset();
    };
    if (!host_.following() || !host_.hasScreenAccess()) {
        finish();
        co_return;
    }
    const FrontAnswer front = frontWindow();
    const auto app = platform_.workspace->frontmostApplication();
    const QString appName = app ? app->name : QString();
    switch (front.kind) {
    case FrontAnswer::Kind::none:
        finish();
        co_return;
    case FrontAnswer::Kind::guarded:
        host_.veil(std::nullopt);
        host_.showPrivateBadge(app ? std::optional<qint64>(app->pid) : std::nullopt, std::nullopt,
                               orThis(appName), true);
        if (!host_.current()) reportPrivateFront(orThat(appName));
        finish();
        co_return;
    case FrontAnswer::Kind::window:
        break;
    }
    if (front.window == currentWindowID() || host_.isCompanion(front.window)) {
        host_.unveil();
        finish();
        co_return;
    }
    ShareableContent content;
    try {
        content = co_await platform_.screenCapture->shareableContent(ContentQuery{true, true});
    } catch (const std::exception&) {
        // The next check tries again.
        if (alive) finish();
        co_return;
    }
    if (!alive) co_return;
    // The presenter may have moved on while the answer was on its way.
    if (token.cancelled() || !host_.following() || frontWindow() != front) {
        finish();
        co_return;
    }
    for (const CaptureWindow& w : content.windows) {
        if (w.windowID != front.window) continue;
        co_await host_.show(StageSource::fromWindow(w, platform_.appIcon), std::nullopt, true);
        if (alive) finish();
        co_return;
    }
    // Left out of the answer: the window keeps itself out of capture.
    const auto nowApp = platform_.workspace->frontmostApplication();
    const QString name = nowApp ? nowApp->name : QString();
    host_.veil(front.window);
    host_.showPrivateBadge(std::nullopt, front.window, orThis(name), false);
    if (!host_.current()) reportPrivateFront(orThat(name));
    finish();
}

void FollowFocus::reportPrivateFront(const QString& name) {
    host_.setErrorMessage(
        name + QStringLiteral(" is private, so nothing is shared. Switch to another window to share it."));
}

// --- the stage window first in the share list --------------------------------------------------------

void FollowFocus::bringStageForward() {
    QWidget* window = host_.stageWindow();
    if (!window) return;
    const auto app = platform_.workspace->frontmostApplication();
    if (app && app->pid != platform_.ownPid) {
        if (const auto front = frontWindowOf(app->pid, 200, 120)) {
            if (canBeOrdered(window)) platform_.windowList->orderBelow(window->winId(), *front);
            return;
        }
    }
    if (canBeOrdered(window)) platform_.windowList->orderFront(window->winId());
}

void FollowFocus::keepStageFirstInShareList(const RunningApplication& app) {
    if (!settings_.stageFirstInShareList() || !isMeetingApp(app.appId)) return;
    if (shareListTask_) shareListTask_->cancel();
    const CancelToken token;
    shareListTask_ = token;
    spawn(orderStageBelow(app, token), "stage first in share list");
}

QCoro::Task<> FollowFocus::orderStageBelow(RunningApplication app, CancelToken token) {
    const auto alive = lifetime_.token();
    // The meeting application orders its own windows after its activation first.
    co_await sleepFor(platform_.clock, 0.25);
    if (token.cancelled() || !alive) co_return;
    const auto front = platform_.workspace->frontmostApplication();
    if (!front || front->pid != app.pid) co_return;
    const auto window = frontWindowOf(app.pid, 200, 120);
    if (!window) co_return;
    QWidget* stage = host_.stageWindow();
    if (stage && canBeOrdered(stage)) platform_.windowList->orderBelow(stage->winId(), *window);
}

} // namespace vx
