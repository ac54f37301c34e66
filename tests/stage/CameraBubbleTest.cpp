// The presenter's pointer on the camera bubble, through the stage view and its window.
#include "stage/StageFixture.h"
#include "stage/StageWindowController.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(BubbleInView, ADragMovesTheBubbleItselfAndTheViewReportsWhatIsAskedFor) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setCameraPreview(Layer::make());
    std::vector<QPointF> moved;
    std::vector<double> resized, zoomed;
    s.view.onCameraMoved = [&](QPointF p) { moved.push_back(p); };
    s.view.onCameraResized = [&](double v) { resized.push_back(v); };
    s.view.onCameraZoomed = [&](double v) { zoomed.push_back(v); };
    const QPointF c = s.view.camera().cameraFrame().center();
    ASSERT_TRUE(s.view.mouseDown({c.x(), c.y()}));
    EXPECT_TRUE(s.view.mouseDragged({640, 360}));
    s.view.mouseUp();
    EXPECT_FALSE(s.view.mouseDragged({700, 360}));
    EXPECT_EQ(moved, std::vector<QPointF>{QPointF(0.5, 0.5)});
    // The settings the view shows say where the bubble is: settings that put it back move it back.
    EXPECT_EQ(s.view.settings().cameraCorner, StageView::Corner::custom);
    EXPECT_EQ(s.view.settings().cameraCustom, QPointF(0.5, 0.5));
    s.tune([](StageView::Settings& v) { v.cameraCorner = StageView::Corner::bottomRight; });
    s.advance(1);
    EXPECT_NEAR(s.view.camera().cameraFrame().x(), 1049.6, 1e-9);

    const QPointF home = s.view.camera().cameraFrame().center();
    EXPECT_TRUE(s.view.scrollWheel({home.x(), home.y()}, 10, false));
    EXPECT_TRUE(s.view.magnify({home.x(), home.y()}, 0.2));
    EXPECT_FALSE(s.view.magnify({10, 10}, 0.2));
    EXPECT_EQ(resized.size(), 1u);
    ASSERT_EQ(zoomed.size(), 1u);
    EXPECT_NEAR(zoomed[0], 1.3, 1e-9);
    EXPECT_DOUBLE_EQ(s.view.camera().look().cameraSize, 0.28) << "the view only reports";
}

// The stage window hands the presenter's mouse to the bubble in view points (y up); a wheel notch
// counts ten points, a touchpad its own, and Alt zooms even when Qt turns the wheel sideways.
TEST(BubbleInWindow, MouseAndWheelReachTheBubble) {
    SimPlatform sim;
    StageWindowController stage(Layer::make(), sim.platform());
    stage.show();
    StageView& view = *stage.view;
    ASSERT_EQ(view.bounds().size(), QSizeF(1280, 720));
    view.setCameraPreview(Layer::make());
    std::vector<QPointF> moved;
    std::vector<double> resized, zoomed;
    view.onCameraMoved = [&](QPointF p) { moved.push_back(p); };
    view.onCameraResized = [&](double v) { resized.push_back(v); };
    view.onCameraZoomed = [&](double v) { zoomed.push_back(v); };
    const QPointF bubble(1150.4, 720 - 129.6); // the bubble's middle in the window, y down

    struct Case {
        const char* name;
        QPoint pixels, angle;
        Qt::KeyboardModifiers modifiers;
        std::optional<double> size, zoom;
    } cases[] = {
        {"one notch up", {}, {0, 120}, Qt::NoModifier, 0.30, {}},
        {"touchpad", {0, -20}, {0, -60}, Qt::NoModifier, 0.24, {}},
        {"alt, turned sideways", {}, {120, 0}, Qt::AltModifier, {}, 1.04},
        {"alt and ctrl", {}, {0, 120}, Qt::AltModifier | Qt::ControlModifier, {}, 1.04},
    };
    for (const Case& c : cases) {
        resized.clear();
        zoomed.clear();
        QWheelEvent wheel(bubble, stage.window->mapToGlobal(bubble), c.pixels, c.angle, Qt::NoButton,
                          c.modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(stage.window, &wheel);
        EXPECT_TRUE(wheel.isAccepted()) << c.name;
        ASSERT_EQ(resized.size(), c.size ? 1u : 0u) << c.name;
        ASSERT_EQ(zoomed.size(), c.zoom ? 1u : 0u) << c.name;
        if (c.size) EXPECT_NEAR(resized[0], *c.size, 1e-9) << c.name;
        if (c.zoom) EXPECT_NEAR(zoomed[0], *c.zoom, 1e-9) << c.name;
    }

    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, stage.window->mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(stage.window, &e);
    };
    mouse(QEvent::MouseButtonPress, bubble, Qt::LeftButton);
    mouse(QEvent::MouseMove, QPointF(640, 180), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPointF(640, 180), Qt::NoButton);
    mouse(QEvent::MouseMove, QPointF(100, 100), Qt::NoButton);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].x(), 0.5, 1e-9);
    EXPECT_NEAR(moved[0].y(), 0.25, 1e-9);
}

} // namespace
} // namespace vx
