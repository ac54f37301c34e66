#pragma once
#include "meeting/MeetingPrompt.h"
#include "platform/Platform.h"

#include <QStringList>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace vx {

// Notices that a call starts (a microphone comes into use) and then, at most once per call and
// once in twenty minutes, offers the meeting tip when a known meeting application runs or a
// browser window shows a meeting page. It reads the running applications, the browser windows'
// titles and whether a microphone is in use, and talks to no meeting application. Titles are
// neither kept nor logged. Main thread only.
class MeetingWatcher {
public:
    // A meeting application: its id on the other platform first, then its ids on Linux.
    struct MeetingApp {
        QStringList ids;
        QString name;
    };
    // A meeting page, found by the privacy list's built-in site preset of that name.
    struct MeetingPage {
        QString preset;
        QString name;
    };

    explicit MeetingWatcher(const Platform& platform);

    // Asked when a microphone starts being used; false means no tip for this call.
    std::function<bool()> allowed = [] { return true; };
    // The tip's "Put It First in the Share List"; read when the button is pressed.
    std::function<void()> onPutFirst;

    // Starts the poll. There is no stop: the poll lives as long as the watcher.
    void start();
    // One poll.
    void check();
    bool micInUse() const;
    // The display name of the meeting in sight: a running meeting application before a page.
    std::optional<QString> meetingInSight() const;

    MeetingPrompt& prompt() { return prompt_; }
    bool micLive() const { return micLive_; }

    // Searched in this order.
    static const std::vector<MeetingApp>& meetingApps();
    static const std::vector<MeetingPage>& meetingPages();

    static constexpr double kPollInterval = 2.0;
    // More than this must have passed since the last tip.
    static constexpr double kQuietTime = 1200.0;

private:
    QStringList browserTitles() const;

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<MicrophoneUse> microphone_;
    std::shared_ptr<Workspace> workspace_;
    std::shared_ptr<WindowList> windowList_;
    Timer timer_;
    bool micLive_ = false;
    double lastPrompt_ = -std::numeric_limits<double>::infinity();
    MeetingPrompt prompt_;
};

} // namespace vx
