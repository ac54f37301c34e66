#include "meeting/MeetingWatcher.h"

#include "privacy/PrivacyList.h"

#include <QSet>

namespace vx {

const std::vector<MeetingWatcher::MeetingApp>& MeetingWatcher::meetingApps() {
    // Linux ids are desktop-file ids, Flatpak ids and WM_CLASS classes; an application without a
    // Linux build keeps only its first id.
    static const std::vector<MeetingApp> apps = {
        {{"us.zoom.xos", "us.zoom.Zoom", "zoom"}, "Zoom"},
        {{"com.microsoft.teams2", "teams-for-linux", "com.github.IsmaelMartinez.teams_for_linux"}, "Teams"},
        {{"com.microsoft.teams", "teams", "microsoft teams - preview"}, "Teams"},
        {{"com.cisco.webexmeetingsapp"}, "Webex"},
        {{"Cisco-Systems.Spark", "webex", "CiscoCollabHost"}, "Webex"},
        {{"com.apple.FaceTime"}, "FaceTime"},
    };
    return apps;
}

const std::vector<MeetingWatcher::MeetingPage>& MeetingWatcher::meetingPages() {
    static const std::vector<MeetingPage> pages = {
        {"Google Meet", "Google Meet"},
        {"Microsoft Teams", "Teams"},
        {"Zoom", "Zoom"},
    };
    return pages;
}

MeetingWatcher::MeetingWatcher(const Platform& platform)
    : clock_(platform.clock), microphone_(platform.microphoneUse), workspace_(platform.workspace),
      windowList_(platform.windowList), timer_(clock_), prompt_(clock_, platform.overlaySupport) {}

void MeetingWatcher::start() {
    prompt_.onPutFirst = [this] {
        if (onPutFirst) onPutFirst();
    };
    timer_.start(kPollInterval, true, [this] { check(); });
}

bool MeetingWatcher::micInUse() const {
    return microphone_->inUse();
}

void MeetingWatcher::check() {
    if (!micInUse()) {
        if (micLive_) prompt_.hide();
        micLive_ = false;
        return;
    }
    if (micLive_) return;
    // The microphone has just started: one chance of a tip for this call.
    micLive_ = true;
    if (!allowed() || clock_->now() - lastPrompt_ <= kQuietTime) return;
    if (const auto meeting = meetingInSight()) {
        lastPrompt_ = clock_->now();
        prompt_.show(*meeting);
    }
}

std::optional<QString> MeetingWatcher::meetingInSight() const {
    // Letter case aside: an id read from WM_CLASS may be capitalised either way.
    QSet<QString> running;
    for (const RunningApplication& app : workspace_->runningApplications())
        if (!app.appId.isEmpty()) running.insert(app.appId.toCaseFolded());
    for (const MeetingApp& app : meetingApps())
        for (const QString& id : app.ids)
            if (running.contains(id.toCaseFolded())) return app.name;

    const QStringList titles = browserTitles();
    for (const MeetingPage& page : meetingPages()) {
        const auto preset = PrivacyList::preset(page.preset);
        if (!preset) continue;
        for (const QString& title : titles)
            if (PrivacyList::siteMatches(*preset, title)) return page.name;
    }
    return std::nullopt;
}

QStringList MeetingWatcher::browserTitles() const {
    // Already cleaned of the browser's name and trailing symbols.
    return PrivacyList::openBrowserTitles(windowList_->onScreenWindows());
}

} // namespace vx
