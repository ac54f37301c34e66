#include "meeting/MeetingPrompt.h"

#include "meeting/MeetingPromptView.h"
#include "platform/OverlaySupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace vx {

namespace {
constexpr double kFrame = 1.0 / 60.0;
// Frame steps add up to the fade's length only within rounding.
constexpr double kRounding = 1e-6;
} // namespace

MeetingPrompt::MeetingPrompt(std::shared_ptr<Clock> clock, std::shared_ptr<OverlaySupport> overlays)
    : clock_(std::move(clock)), overlays_(std::move(overlays)), hideTask_(clock_), fadeTimer_(clock_) {}

MeetingPrompt::~MeetingPrompt() = default;

QWidget* MeetingPrompt::panel() const {
    return panel_.get();
}

void MeetingPrompt::makePanel() {
    // Above other windows and out of the window manager's hands: on every workspace, in no task
    // list or window cycle, and never taking the keyboard from the meeting.
    panel_ = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                    Qt::X11BypassWindowManagerHint |
                                                    Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    panel_->setWindowTitle(QStringLiteral("Velantrix Meeting Tip (not for sharing)"));
    panel_->setAttribute(Qt::WA_ShowWithoutActivating);
    panel_->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    if (!overlays_ || !overlays_->translucent || overlays_->translucent()) {
        panel_->setAttribute(Qt::WA_TranslucentBackground);
        panel_->setAttribute(Qt::WA_NoSystemBackground);
    }
}

void MeetingPrompt::show(const QString& meeting) {
    if (!panel_) makePanel();
    delete view_;
    view_ = new MeetingPromptView(
        meeting, [this] { putFirstAction(); }, [this] { dismissAction(); }, panel_.get());
    view_->adjustSize();
    panel_->resize(view_->size());
    // Without a compositing manager the corners are cut by a shape instead of transparency.
    if (!panel_->testAttribute(Qt::WA_TranslucentBackground))
        panel_->setMask(QRegion(view_->outline().toFillPolygon().toPolygon()));
    place();
    shown_ = true;
    panel_->setWindowOpacity(0);
    panel_->show();
    panel_->raise();
    fade(1, kFadeIn, {});
    hideTask_.start(kAutoHide, false, [this] { hide(); });
}

void MeetingPrompt::place() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1440, 900);
    panel_->move(area.x() + area.width() - panel_->width() - kInsetRight, area.y() + kInsetTop);
}

void MeetingPrompt::hide() {
    hideTask_.stop();
    if (!panel_ || !panel_->isVisible()) return;
    shown_ = false;
    fade(0, kFadeOut, [this] { panel_->hide(); });
}

void MeetingPrompt::putFirstAction() {
    if (onPutFirst) onPutFirst();
    hide();
}

void MeetingPrompt::dismissAction() {
    hide();
}

void MeetingPrompt::fade(double to, double seconds, std::function<void()> done) {
    const double from = panel_->windowOpacity();
    const double start = clock_->now();
    fadeTimer_.start(kFrame, true, [this, from, to, seconds, start, done = std::move(done)] {
        const double t = std::min(1.0, (clock_->now() - start + kRounding) / seconds);
        panel_->setWindowOpacity(from + (to - from) * t);
        if (t < 1) return;
        fadeTimer_.stop();
        if (done) done();
    });
}

} // namespace vx
