#include "core/MainTimer.h"

#include "model/StageSettings.h"
#include "platform/sim/SimPlatform.h"
#include "stage/CaptureEngine.h"

#include <gtest/gtest.h>

using namespace vx;

namespace {

// The model as far as the timer sees it: one window on stage, and a count of closes.
struct TimerHost final : MainTimer::Host {
    std::optional<StageSource> shown;
    QList<StageSource> listed;
    int closes = 0;
    const std::optional<StageSource>& current() const override { return shown; }
    const QList<StageSource>& sources() const override { return listed; }
    bool guardWatching() const override { return false; }
    bool pictureHeld() const override { return false; }
    void startSourceReload() override {}
    void checkFollow() override {}
    void checkSites() override {}
    void checkGuard() override {}
    bool overlaysNeedExactFrame() const override { return false; }
    void trackPointer() override {}
    void updateOverlays() override {}
    void hideOverlays() override {}
    void sourceClosed() override { ++closes; }
    void sourceResized(QSizeF) override {}
    void intervalChanged() override {}
    StageView* stageView() const override { return nullptr; }
    void setErrorMessage(std::optional<QString>) override {}
    void withdrawErrorMessage(const QString&) override {}
    void count(Telemetry::Feature) override {}
    QCoro::Task<> retargetCapture(ContentFilter, QSizeF, std::optional<QRectF>) override { co_return; }
};

struct TimerRig {
    SimPlatform sim;
    Platform platform = sim.platform();
    StageSettings settings{sim.defaults->standard(), sim.paths};
    CaptureEngine engine{sim.desktop};
    TimerHost host;
    MainTimer timer{host, platform, settings, engine, {}};
    std::uint32_t window = 0;

    TimerRig() {
        const RunningApplication editor = sim.desktop->addApplication("org.editor", "Editor");
        window = sim.desktop->addWindow(editor, "Doc", {100, 100, 640, 480}, Qt::red);
        host.shown = StageSource::fromWindow(sim.desktop->find(window)->info);
        timer.sourceChanged(1.0);
    }
};

} // namespace

// Only a definite "gone" takes the stage off, and only once however many firings pass before
// the take-off is done; a list that cannot be read leaves the stage alone.
TEST(MainTimerWindow, OnlyAGoneWindowIsClosedAndOnlyOnce) {
    TimerRig rig;
    rig.timer.fire();
    ASSERT_TRUE(rig.timer.sourceRect());

    rig.sim.desktop->setWindowListReadable(false);
    for (int i = 0; i < 3; ++i)
        rig.timer.fire();
    EXPECT_EQ(rig.host.closes, 0);
    rig.sim.desktop->setWindowListReadable(true);

    rig.sim.desktop->removeWindow(rig.window);
    for (int i = 0; i < 3; ++i)
        rig.timer.fire();
    EXPECT_EQ(rig.host.closes, 1);

    // The next source on stage is watched afresh.
    const RunningApplication mail = rig.sim.desktop->addApplication("org.mail", "Mail");
    const auto next = rig.sim.desktop->addWindow(mail, "Inbox", {0, 0, 500, 400}, Qt::blue);
    rig.host.shown = StageSource::fromWindow(rig.sim.desktop->find(next)->info);
    rig.timer.sourceChanged(1.0);
    rig.sim.desktop->removeWindow(next);
    rig.timer.fire();
    EXPECT_EQ(rig.host.closes, 2);
}

// A display's bounds come from the system when the timer needs them, not from the source list,
// which is seconds old after a monitor change.
TEST(MainTimerWindow, ADisplaysBoundsAreTheSystemsOfNow) {
    TimerRig rig;
    const CaptureDisplay listed{1, QRectF(0, 0, 1920, 1080), 1.0, {}};
    rig.host.shown = StageSource::fromDisplay(listed, 0);
    rig.host.listed = {*rig.host.shown};
    rig.timer.sourceChanged(1.0);
    rig.sim.desktop->setDisplays({CaptureDisplay{1, QRectF(0, 0, 2560, 1440), 1.0, {}}});
    rig.timer.fire();
    EXPECT_EQ(rig.timer.sourceRect(), ScreenRect(0, 0, 2560, 1440));
}

// The glow keeps up with a window while it moves or has just come on stage, and around a window
// that has stood still for a second the timer fires only ten times a second.
TEST(MainTimerWindow, TheGlowFollowsAMovingWindowAtSixtyFiringsAndAStillOneAtTen) {
    TimerRig rig;
    rig.settings.setGlowOn(true);
    rig.timer.update();
    auto interval = [&] { return rig.timer.timer()->interval(); };
    auto fireAfter = [&](double seconds) {
        rig.sim.clock->advance(seconds);
        rig.timer.fire();
    };
    EXPECT_DOUBLE_EQ(interval(), 1.0 / 60);
    fireAfter(0.5); // first sight of the window
    EXPECT_DOUBLE_EQ(interval(), 1.0 / 60);
    fireAfter(1.1);
    EXPECT_DOUBLE_EQ(interval(), 0.1);
    rig.sim.desktop->setFrame(rig.window, {120, 100, 640, 480});
    fireAfter(0.1);
    EXPECT_DOUBLE_EQ(interval(), 1.0 / 60);
    fireAfter(1.1);
    EXPECT_DOUBLE_EQ(interval(), 0.1);
    // Without the glow a still window keeps the same rate.
    rig.settings.setGlowOn(false);
    rig.timer.update();
    EXPECT_DOUBLE_EQ(interval(), 0.1);
}
