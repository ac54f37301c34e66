#pragma once
#include "base/Clock.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace vx {

class MeetingPromptView;
struct OverlaySupport;

// The meeting tip: a small card in the top right corner of the screen under the pointer that
// offers to put the stage window first in the meeting's share list. It takes no focus, stays out
// of this program's captures like every window of ours, fades in and out, and hides by itself
// after a while. Main thread only.
class MeetingPrompt {
public:
    // `overlays` may be null (no window server): the tip then counts as translucent.
    MeetingPrompt(std::shared_ptr<Clock> clock, std::shared_ptr<OverlaySupport> overlays = nullptr);
    ~MeetingPrompt();
    MeetingPrompt(const MeetingPrompt&) = delete;
    MeetingPrompt& operator=(const MeetingPrompt&) = delete;

    // "Put It First in the Share List".
    std::function<void()> onPutFirst;

    // Shows the tip naming the meeting, or shows it afresh when it is up, and restarts the
    // automatic hide.
    void show(const QString& meeting);
    // Fades the tip out; the window stays for the next show.
    void hide();
    void putFirstAction();
    void dismissAction();

    // The tip's window, made on the first show; null before.
    QWidget* panel() const;
    MeetingPromptView* view() const { return view_; }
    // Up and not on its way out.
    bool isShown() const { return shown_; }

    static constexpr double kAutoHide = 20.0;
    static constexpr double kFadeIn = 0.25;
    static constexpr double kFadeOut = 0.3;
    static constexpr int kInsetRight = 16;
    static constexpr int kInsetTop = 12;

private:
    void makePanel();
    void place();
    // Animates the window's opacity to `to`; a fade started later drops this one and its `done`.
    void fade(double to, double seconds, std::function<void()> done);

    std::shared_ptr<Clock> clock_;
    std::shared_ptr<OverlaySupport> overlays_;
    std::unique_ptr<QWidget> panel_;
    MeetingPromptView* view_ = nullptr;
    Timer hideTask_;
    Timer fadeTimer_;
    bool shown_ = false;
};

} // namespace vx
