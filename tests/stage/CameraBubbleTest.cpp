// The camera bubble on a 1280 x 720 stage: its rectangle, style and the video inside it, and what
// the presenter's pointer does to it.
#include "stage/StageFixture.h"
#include "stage/StageWindowController.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace vx {
namespace {

using Corner = StageView::Corner;
using Shape = StageView::CameraShape;

struct Bubble : ::testing::Test {
    StageFixture s{QSizeF(1280, 720)};
    Layer::Ptr video = Layer::make();
    std::vector<QPointF> moved;
    std::vector<double> resized, zoomed;

    void SetUp() override {
        s.view.setCameraPreview(video);
        s.view.onCameraMoved = [this](QPointF p) { moved.push_back(p); };
        s.view.onCameraResized = [this](double v) { resized.push_back(v); };
        s.view.onCameraZoomed = [this](double v) { zoomed.push_back(v); };
    }
    // The frame, style and video of the bubble with the settings changed by `change`, animations done.
    template <class Change> void show(Change change) {
        s.tune(change);
        s.advance(1);
    }
    LayerPoint middle() const {
        const QPointF c = s.view.cameraFrame().center();
        return {c.x(), c.y()};
    }
};

void expectRect(const QRectF& r, const QRectF& want, const char* name) {
    EXPECT_NEAR(r.x(), want.x(), 1e-6) << name;
    EXPECT_NEAR(r.y(), want.y(), 1e-6) << name;
    EXPECT_NEAR(r.width(), want.width(), 1e-6) << name;
    EXPECT_NEAR(r.height(), want.height(), 1e-6) << name;
}

TEST_F(Bubble, RectangleAndStyleFollowCornerShapeAndSolo) {
    struct Case {
        const char* name;
        Corner corner;
        QPointF custom;
        Shape shape;
        bool solo;
        QRectF frame;
        double radius, border, shadow;
    } cases[] = {
        {"default",
         Corner::bottomRight,
         {0.5, 0.5},
         Shape::circle,
         false,
         {1049.6, 28.8, 201.6, 201.6},
         100.8,
         3.2256,
         0.55},
        {"wide",
         Corner::bottomRight,
         {0.5, 0.5},
         Shape::wide,
         false,
         {1280 - 28.8 - 358.4, 28.8, 358.4, 201.6},
         28.224,
         3.2256,
         0.55},
        {"tall",
         Corner::topLeft,
         {0.5, 0.5},
         Shape::tall,
         false,
         {28.8, 720 - 28.8 - 201.6, 151.2, 201.6},
         28.224,
         3.2256,
         0.55},
        {"custom top left",
         Corner::custom,
         {0, 0},
         Shape::circle,
         false,
         {0, 720 - 201.6, 201.6, 201.6},
         100.8,
         3.2256,
         0.55},
        {"custom bottom right",
         Corner::custom,
         {1, 1},
         Shape::circle,
         false,
         {1280 - 201.6, 0, 201.6, 201.6},
         100.8,
         3.2256,
         0.55},
        {"centre",
         Corner::center,
         {0.5, 0.5},
         Shape::rounded,
         false,
         {640 - 100.8, 360 - 100.8, 201.6, 201.6},
         28.224,
         3.2256,
         0.55},
        {"solo", Corner::topRight, {0.5, 0.5}, Shape::circle, true, {0, 0, 1280, 720}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        show([&](StageView::Settings& v) {
            v.cameraCorner = c.corner;
            v.cameraCustom = c.custom;
            v.cameraShape = c.shape;
            v.cameraSolo = c.solo;
        });
        expectRect(s.view.cameraFrame(), c.frame, c.name);
        expectRect(s.view.cameraShadowLayer->frame(), c.frame, c.name);
        EXPECT_NEAR(s.view.cameraClip->cornerRadius(), c.radius, 1e-6) << c.name;
        EXPECT_NEAR(s.view.cameraClip->borderWidth(), c.border, 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(s.view.cameraShadowLayer->shadowOpacity(), c.shadow) << c.name;
    }
}

TEST_F(Bubble, OnlyACutoutHasAClearBackground) {
    for (const auto& [mode, clear] : {std::pair{StageView::CameraBackground::off, false},
                                      {StageView::CameraBackground::blur, false},
                                      {StageView::CameraBackground::cutout, true}}) {
        show([&](StageView::Settings& v) { v.cameraBackground = mode; });
        EXPECT_EQ(s.view.cameraClip->backgroundColor().alpha() == 0, clear) << int(mode);
    }
}

TEST_F(Bubble, TheVideoCoversTheBubbleAroundTheFocus) {
    struct Case {
        const char* name;
        double zoom;
        bool mirrored;
        QPointF focus;
        QRectF video; // in the bubble's coordinates
    } cases[] = {
        {"zoom 1, centred", 1, true, {0.5, 0.5}, {-78.4, 0, 358.4, 201.6}},
        {"zoom 2, centred", 2, true, {0.5, 0.5}, {100.8 - 358.4, 100.8 - 201.6, 716.8, 403.2}},
        // A face at 0.3 of a mirrored picture is placed as if it were at 0.7.
        {"mirrored face", 1, true, {0.3, 0.5}, {100.8 - 0.7 * 358.4, 0, 358.4, 201.6}},
        {"plain face", 1, false, {0.3, 0.5}, {100.8 - 0.3 * 358.4, 0, 358.4, 201.6}},
        {"far edge", 1, false, {1, 0.5}, {-156.8, 0, 358.4, 201.6}},
    };
    for (const Case& c : cases) {
        show([&](StageView::Settings& v) {
            v.cameraZoom = c.zoom;
            v.cameraMirrored = c.mirrored;
        });
        s.view.setCameraFocus(c.focus, false);
        expectRect(video->frame(), c.video, c.name);
    }
}

TEST_F(Bubble, DraggingMovesTheBubbleAtOnceAndKeepsItOnStage) {
    EXPECT_FALSE(s.view.mouseDown({100, 100})) << "outside the bubble";
    EXPECT_FALSE(s.view.mouseDragged({200, 200}));
    EXPECT_TRUE(moved.empty());

    // Grabbed 10 points right of its middle, moved to the stage's middle.
    const LayerPoint m = middle();
    ASSERT_TRUE(s.view.mouseDown({m.x + 10, m.y}));
    EXPECT_TRUE(s.view.mouseDragged({650, 360}));
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_NEAR(moved[0].x(), 0.5, 1e-9);
    EXPECT_NEAR(moved[0].y(), 0.5, 1e-9);
    // At once, not animated.
    EXPECT_EQ(s.view.cameraShadowLayer->presented<QPointF>(LayerProperty::position), QPointF(640, 360));

    // Far off the stage the centre stays within it.
    s.view.mouseDragged({-500, 5000});
    EXPECT_EQ(moved.back(), QPointF(0, 0));
    s.view.mouseDragged({9000, -40});
    EXPECT_EQ(moved.back(), QPointF(1, 1));
    s.view.mouseUp();
    EXPECT_FALSE(s.view.mouseDragged({600, 300}));
    EXPECT_EQ(moved.size(), 3u);
}

TEST_F(Bubble, WheelResizesAndWithOptionZoomsWithinLimits) {
    const LayerPoint m = middle();
    struct Case {
        const char* name;
        double delta;
        bool option;
        std::optional<double> size, zoom;
    } cases[] = {
        {"grow", 10, false, 0.30, {}},
        {"shrink to the least", -1000, false, 0.14, {}},
        {"grow to the most", 1000, false, 0.6, {}},
        {"zoom in", 25, true, {}, 1.1},
        {"zoom to the most", 1000, true, {}, 2.5},
        {"zoom out to the least", -1000, true, {}, 1.0},
    };
    for (const Case& c : cases) {
        resized.clear();
        zoomed.clear();
        EXPECT_TRUE(s.view.scrollWheel(m, c.delta, c.option)) << c.name;
        EXPECT_EQ(resized.size(), c.size ? 1u : 0u) << c.name;
        EXPECT_EQ(zoomed.size(), c.zoom ? 1u : 0u) << c.name;
        if (c.size) EXPECT_NEAR(resized.back(), *c.size, 1e-9) << c.name;
        if (c.zoom) EXPECT_NEAR(zoomed.back(), *c.zoom, 1e-9) << c.name;
    }
    // The view reports; only the settings change the bubble, which then follows at once.
    EXPECT_DOUBLE_EQ(s.view.cameraSize(), 0.28);
    s.tune([](StageView::Settings& v) { v.cameraSize = 0.3; });
    EXPECT_EQ(s.view.cameraShadowLayer->presented<QRectF>(LayerProperty::bounds), QRectF(0, 0, 216, 216));

    zoomed.clear();
    EXPECT_TRUE(s.view.magnify(m, 0.2));
    ASSERT_EQ(zoomed.size(), 1u);
    EXPECT_NEAR(zoomed[0], 1.3, 1e-9);
    EXPECT_FALSE(s.view.scrollWheel({10, 10}, 10, false)) << "outside the bubble";
    EXPECT_FALSE(s.view.magnify({10, 10}, 0.2));
}

TEST_F(Bubble, SoloOrWithoutACameraEveryPointerEventPassesThrough) {
    show([](StageView::Settings& v) { v.cameraSolo = true; });
    const LayerPoint m{640, 360};
    EXPECT_FALSE(s.view.mouseDown(m));
    EXPECT_FALSE(s.view.mouseDragged({700, 300}));
    EXPECT_FALSE(s.view.scrollWheel(m, 10, false));
    EXPECT_FALSE(s.view.magnify(m, 0.2));
    show([](StageView::Settings& v) { v.cameraSolo = false; });
    s.view.setCameraPreview(nullptr);
    EXPECT_FALSE(s.view.mouseDown({1150, 130}));
    EXPECT_TRUE(moved.empty() && resized.empty() && zoomed.empty());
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
