#include "core/StagedRig.h"

#include "stage/overlays/PresenterOverlays.h"
#include "stage/ink/InkCanvas.h"

using namespace vx;
using namespace vx::test;

namespace {

int count(const QStringList& calls, const QString& prefix) {
    return int(
        std::count_if(calls.begin(), calls.end(), [&](const QString& c) { return c.startsWith(prefix); }));
}

} // namespace

TEST(MainTimer, WithNothingOnStageAFiringReloadsEveryFiveSecondsAndHidesTheOverlays) {
    StagedRig rig;
    AppModel& m = *rig.model;
    for (OverlayWindow* w : {&m.glow().window, &m.spotlightOverlay().window, &m.inkOverlay().window})
        w->orderInFront();
    const int before = count(rig.sim.desktop->calls, "content");
    rig.tick();
    EXPECT_FALSE(m.glow().window.visible);
    EXPECT_FALSE(m.spotlightOverlay().window.visible);
    EXPECT_FALSE(m.inkOverlay().window.visible);
    EXPECT_EQ(m.mainTimer().ticks(), 0);
    EXPECT_EQ(count(rig.sim.desktop->calls, "content"), before + 1);
    // The next reload comes with the first firing more than 5 s later.
    const double first = rig.sim.clock->now();
    while (count(rig.sim.desktop->calls, "content") == before + 1 && rig.sim.clock->now() - first < 10)
        rig.tick();
    EXPECT_GT(rig.sim.clock->now() - first, 5.0);
    EXPECT_LE(rig.sim.clock->now() - first, 5.0 + m.mainTimer().timer()->interval() + 1e-9);
}

TEST(MainTimer, OnlyAResizeOfMoreThanOnePointResizesTheCapture) {
    struct Case {
        QSizeF size;
        bool resized;
    };
    for (const Case c : {Case{{641, 479}, false}, Case{{641.5, 480}, true}, Case{{640, 300}, true}}) {
        StagedRig rig;
        AppModel& m = *rig.model;
        const auto w = rig.showWindow({100, 100, 640, 480});
        rig.tick(); // the first frame after a show never counts as resized
        const int configured = count(rig.sim.desktop->calls, "configure");
        const double aspect = rig.view.sourceAspect();
        rig.sim.desktop->setFrame(w, QRectF(QPointF(120, 90), c.size));
        rig.tick();
        EXPECT_EQ(m.mainTimer().sourceRect(), ScreenRect(QRectF(QPointF(120, 90), c.size))) << c.size.width();
        EXPECT_EQ(count(rig.sim.desktop->calls, "configure"), configured + (c.resized ? 1 : 0))
            << c.size.width();
        if (c.resized)
            EXPECT_NEAR(rig.view.sourceAspect(), c.size.width() / c.size.height(), 0.01);
        else
            EXPECT_EQ(rig.view.sourceAspect(), aspect);
    }
}

TEST(MainTimer, AWindowOffScreenLosesItsOverlaysAndAClosedOneLeavesTheStage) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.settings().setSpotlightOn(true);
    m.settings().setSpotlightOnScreen(true);
    const auto w = rig.showWindow({100, 100, 640, 480});
    rig.sim.desktop->activate(w);
    rig.sim.pointer->moveTo({300, 300}, 0, false);
    rig.tick();
    EXPECT_TRUE(m.glow().window.visible);
    EXPECT_EQ(m.glow().window.above, w);
    EXPECT_TRUE(m.spotlightOverlay().window.visible);
    EXPECT_EQ(m.spotlightOverlay().window.above, w); // windows in front of it stay undimmed

    rig.sim.desktop->setOnScreen(w, false); // minimised
    rig.tick();
    EXPECT_FALSE(m.mainTimer().sourceOnScreen());
    EXPECT_FALSE(m.glow().window.visible);
    EXPECT_FALSE(m.spotlightOverlay().window.visible);

    rig.sim.desktop->setOnScreen(w, true);
    rig.tick();
    EXPECT_TRUE(m.glow().window.visible);

    rig.sim.desktop->removeWindow(w);
    rig.tick();
    pump(20);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.engine().isRunning());
    rig.tick();
    EXPECT_FALSE(m.glow().window.visible);
}

TEST(MainTimer, ADisplaysOverlaysSitInFrontOfEverything) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.settings().setSpotlightOn(true);
    m.settings().setSpotlightOnScreen(true);
    rig.showDisplay();
    rig.sim.pointer->moveTo({300, 300}, 0, false);
    rig.tick();
    EXPECT_EQ(m.mainTimer().sourceRect(), ScreenRect(0, 0, 1920, 1080));
    for (const OverlayWindow* w : {&m.glow().window, &m.spotlightOverlay().window}) {
        EXPECT_TRUE(w->visible);
        EXPECT_EQ(w->level, OverlayWindow::kFrontLevel);
        EXPECT_FALSE(w->above);
    }
}

TEST(MainTimer, WithPointerEffectsTheFrameIsReadEverySixthFiringUnlessSomethingOnScreenNeedsIt) {
    struct Case {
        const char* name;
        bool glow, ink;
        bool everyFiring;
    };
    const Case cases[] = {
        {"only pointer effects", false, false, false},
        {"glow", true, false, true},
        {"drawings on screen", false, true, true},
    };
    for (const Case& c : cases) {
        StagedRig rig;
        AppModel& m = *rig.model;
        m.settings().setHaloOn(true);
        m.settings().setGlowOn(c.glow);
        const auto w = rig.showWindow({100, 100, 640, 480});
        rig.tick(); // the frame is not known yet, so this firing reads it
        if (c.ink) {
            m.inkOverlay().host->setFrame(QRectF(0, 0, 640, 480));
            m.inkOverlay().ink()->addStroke(InkCanvas::DrawTool::pen, {{0.1, 0.1}, {0.5, 0.5}});
        }
        int firings = 0;
        rig.sim.desktop->setFrame(w, QRectF(300, 200, 640, 480));
        while (m.mainTimer().sourceRect()->origin() != ScreenPoint(300, 200) && firings < 12) {
            rig.tick();
            ++firings;
        }
        if (c.everyFiring)
            EXPECT_EQ(firings, 1) << c.name;
        else {
            EXPECT_GT(firings, 1) << c.name;
            EXPECT_LE(firings, 6) << c.name;
            EXPECT_EQ(m.mainTimer().ticks() % 6, 0) << c.name;
        }
    }
}

TEST(MainTimer, TheWindowShapeIsMeasuredAtMostOnceASecondAndOnlyWhenPlausible) {
    StagedRig rig;
    AppModel& m = *rig.model;
    double radius = 12;
    int measured = 0;
    rig.measureShape = [&](const QImage&) {
        ++measured;
        return std::optional(WindowShape{2, 2, 2, 2, radius});
    };
    rig.showWindow({100, 100, 640, 480});
    ASSERT_FALSE(m.engine().latestFrame().isNull());
    rig.sim.clock->advance(0.3); // a show leaves 0.25 s before the first measurement
    rig.tick();
    ASSERT_EQ(measured, 1);
    ASSERT_TRUE(m.mainTimer().sourceShape());
    const double k = 640.0 / m.engine().latestFrame().width(); // pixels to points
    EXPECT_DOUBLE_EQ(m.mainTimer().sourceShape()->radius, 12 * k);
    rig.tick();
    EXPECT_EQ(measured, 1) << "at most once a second";

    // A corner radius above 60 points is ignored and the previous shape stays.
    radius = 61 / k;
    rig.sim.clock->advance(1.0);
    rig.tick();
    EXPECT_EQ(measured, 2);
    EXPECT_DOUBLE_EQ(m.mainTimer().sourceShape()->radius, 12 * k);

    // A frame of another shape than the window may belong to the previous source.
    radius = 20;
    rig.sim.desktop->setFrame(m.currentWindowID().value(), QRectF(100, 100, 640, 200));
    rig.sim.clock->advance(1.0);
    rig.tick();
    EXPECT_EQ(measured, 2);
    EXPECT_DOUBLE_EQ(m.mainTimer().sourceShape()->radius, 12 * k);
}
