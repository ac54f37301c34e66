#include "core/AppModel.h"
#include "idle/HoldMusic.h"
#include "platform/keys/KeysSession.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"

#include <QDir>
#include <QScreen>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"
#include "support/MonitorRecorder.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// Where a rectangle of the stage view (y up) lies in a picture of the stage window.
QRect inShot(const QImage& shot, const StageView& view, const QRectF& frame) {
    const double sx = shot.width() / view.bounds().width(), sy = shot.height() / view.bounds().height();
    return QRectF(frame.x() * sx, (view.bounds().height() - frame.y() - frame.height()) * sy,
                  frame.width() * sx, frame.height() * sy)
        .toAlignedRect()
        .intersected(shot.rect());
}

// The share of light pixels in a rectangle of the stage view.
double lightShare(const QImage& shot, const StageView& view, const QRectF& frame) {
    const QRect r = inShot(shot, view, frame);
    if (r.isEmpty()) return 0;
    int light = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            light += shot.pixelColor(x, y).lightness() > 160;
    return double(light) / (r.width() * r.height());
}

// The average colour of a view rectangle in a picture of the stage window.
QColor averageOf(const QImage& shot, const StageView& view, const QRectF& frame) {
    const QRect r = inShot(shot, view, frame);
    if (r.isEmpty()) return {};
    return QColor(shot.copy(r).scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0));
}

} // namespace

TEST(IdleScreenOnTheDesktop, ACountdownShowsOnTheStageWithMusicUntilAWindowGoesOnStage) {
    MonitorRecorder monitor;
    ASSERT_TRUE(monitor.started()) << "parec did not start";
    ASSERT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20));

    DesktopModel rig(/*uncoverStage=*/true);
    AppModel& model = rig.model;
    ASSERT_TRUE(model.stage());
    model.stage()->window->move(0, 0);
    const StageView& view = *model.stageView();

    // The control panel's Start: five minutes, from a cleared stage.
    model.startCountdown(QDateTime::currentDateTimeUtc().addSecs(300), true);
    ASSERT_TRUE(waitUntil([&] { return model.countdownEnd().has_value(); })) << rig.status();
    EXPECT_TRUE(model.musicArmed());
    EXPECT_EQ(view.idleScreen().idleTitleLayer()->string(), "Starting soon");

    const WId stageWindow = model.stage()->window->winId();
    const auto shot = [&] { return model.stage()->window->screen()->grabWindow(stageWindow).toImage(); };
    EXPECT_TRUE(waitUntil([&] {
        const QImage s = shot();
        return lightShare(s, view, view.idleScreen().idleTitleLayer()->frame()) > 0.02 &&
               lightShare(s, view, view.idleScreen().countdownLayer()->frame()) > 0.05;
    })) << "the title and the digits never reached the stage window";
    const QImage seen = shot();
    const QDir shots(qEnvironmentVariable("VX_BINARY_DIR", QDir::tempPath()));
    seen.save(shots.filePath("idle-countdown.png"));
    // Beside the column the stage stays dark.
    const QRectF title = view.idleScreen().idleTitleLayer()->frame();
    EXPECT_LT(lightShare(seen, view, QRectF(0, title.y(), 0.08 * view.bounds().width(), title.height())),
              0.001);
    EXPECT_EQ(view.idleScreen().countdownLayer()->string().size(), 4)
        << view.idleScreen().countdownLayer()->string().toStdString(); // "4:59"

    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5).value_or(0) > 500; }, 20))
        << "no music on the monitor, peak " << monitor.peakOfLast(0.5).value_or(-1) << "; " << rig.status()
        << "; playing " << model.music().isPlaying << " from "
        << model.music().url.value_or("nothing").toStdString();

    // A built-in background video fills the stage behind the column, and it moves.
    model.settings().setIdleBackgroundName("builtin:ember");
    const QRectF corner(0, 0, 0.2 * view.bounds().width(), 0.2 * view.bounds().height());
    EXPECT_TRUE(waitUntil([&] { return averageOf(shot(), view, corner).lightness() > 10; }))
        << "the background never reached the stage window";
    const QColor before = averageOf(shot(), view, corner);
    EXPECT_TRUE(waitUntil([&] { return averageOf(shot(), view, corner) != before; }, 5000))
        << "the background stood still";
    shot().save(shots.filePath("idle-background.png"));

    // The presenter puts a window on stage with the shortcut: the countdown ends, the music fades out.
    keystest::FocusedXterm xterm("vx-idle-share");
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(waitUntil([&] {
        const auto front = model.platform().workspace->frontmostApplication();
        return front && front->pid != model.platform().ownPid;
    })) << "the xterm never came to the front";
    xdotool({"key", "ctrl+alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return rig.onStage("vx-idle-share"); })) << rig.status();
    EXPECT_FALSE(model.countdownEnd());
    EXPECT_FALSE(model.musicArmed());
    EXPECT_TRUE(waitUntil([&] { return view.hasPicture(); }));
    EXPECT_TRUE(view.idleScreen().idleTitleLayer()->isHidden());
    EXPECT_TRUE(view.idleScreen().idleBackgroundLayer()->isHidden());
    EXPECT_TRUE(MonitorRecorder::waitFor([&] { return monitor.peakOfLast(0.5) == 0; }, 20))
        << "still sounding, peak " << monitor.peakOfLast(0.5).value_or(-1);
}
