// The camera bubble on a 1280 x 720 stage: its rectangle, style and the video inside it, and what
// the presenter's pointer does to it.
#include "stage/elements/CameraBubble.h"
#include "stage/elements/ElementStage.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using Corner = StageSettingsTypes::Corner;
using Shape = StageSettingsTypes::CameraShape;
using Background = StageSettingsTypes::CameraBackground;

struct Bubble : ::testing::Test {
    ElementStage s;
    CameraBubble bubble{s.state, s.sim.reduceMotion};
    Layer::Ptr video = Layer::make();

    void SetUp() override {
        s.add({bubble.cameraShadowLayer()});
        bubble.setCameraPreview(video);
    }
    // The frame, style and video of the bubble with the look changed by `change`, animations done.
    template <class Change> void show(Change change) {
        CameraLook look = bubble.look();
        change(look);
        bubble.apply(look);
        s.advance(1);
    }
    LayerPoint middle() const {
        const QPointF c = bubble.cameraFrame().center();
        return {c.x(), c.y()};
    }
};

void expectRect(const QRectF& r, const QRectF& want, const char* name) {
    EXPECT_NEAR(r.x(), want.x(), 1e-6) << name;
    EXPECT_NEAR(r.y(), want.y(), 1e-6) << name;
    EXPECT_NEAR(r.width(), want.width(), 1e-6) << name;
    EXPECT_NEAR(r.height(), want.height(), 1e-6) << name;
}

TEST_F(Bubble, ShowsOnlyWithACameraAndFillsItAtOnce) {
    EXPECT_FALSE(bubble.cameraShadowLayer()->isHidden());
    EXPECT_EQ(video->superlayer(), bubble.cameraClip().get());
    EXPECT_NEAR(video->frame().width(), 358.4, 1e-4);
    EXPECT_NEAR(video->frame().x(), -78.4, 1e-4);
    // None takes the picture out and hides the bubble.
    bubble.setCameraPreview(nullptr);
    EXPECT_TRUE(bubble.cameraShadowLayer()->isHidden());
    EXPECT_EQ(video->superlayer(), nullptr);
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
        show([&](CameraLook& v) {
            v.cameraCorner = c.corner;
            v.cameraCustom = c.custom;
            v.cameraShape = c.shape;
            v.cameraSolo = c.solo;
        });
        expectRect(bubble.cameraFrame(), c.frame, c.name);
        expectRect(bubble.cameraShadowLayer()->frame(), c.frame, c.name);
        EXPECT_NEAR(bubble.cameraClip()->cornerRadius(), c.radius, 1e-6) << c.name;
        EXPECT_NEAR(bubble.cameraClip()->borderWidth(), c.border, 1e-6) << c.name;
        EXPECT_DOUBLE_EQ(bubble.cameraShadowLayer()->shadowOpacity(), c.shadow) << c.name;
    }
}

TEST_F(Bubble, OnlyACutoutHasAClearBackground) {
    for (const auto& [mode, clear] :
         {std::pair{Background::off, false}, {Background::blur, false}, {Background::cutout, true}}) {
        show([&](CameraLook& v) { v.cameraBackground = mode; });
        EXPECT_EQ(bubble.cameraClip()->backgroundColor().alpha() == 0, clear) << int(mode);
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
        show([&](CameraLook& v) {
            v.cameraZoom = c.zoom;
            v.cameraMirrored = c.mirrored;
        });
        bubble.setCameraFocus(c.focus, false);
        expectRect(video->frame(), c.video, c.name);
    }
}

TEST_F(Bubble, DraggingMovesTheBubbleAtOnceAndKeepsItOnStage) {
    EXPECT_FALSE(bubble.press({100, 100})) << "outside the bubble";
    EXPECT_FALSE(bubble.drag({200, 200}));

    // Grabbed 10 points right of its middle, moved to the stage's middle.
    const LayerPoint m = middle();
    ASSERT_TRUE(bubble.press({m.x + 10, m.y}));
    const auto moved = bubble.drag({650, 360});
    ASSERT_TRUE(moved);
    EXPECT_NEAR(moved->x(), 0.5, 1e-9);
    EXPECT_NEAR(moved->y(), 0.5, 1e-9);
    EXPECT_EQ(bubble.look().cameraCorner, Corner::custom);
    // At once, not animated.
    EXPECT_EQ(bubble.cameraShadowLayer()->presented<QPointF>(LayerProperty::position), QPointF(640, 360));

    // Far off the stage the centre stays within it.
    EXPECT_EQ(bubble.drag({-500, 5000}), QPointF(0, 0));
    EXPECT_EQ(bubble.drag({9000, -40}), QPointF(1, 1));
    bubble.release();
    EXPECT_FALSE(bubble.drag({600, 300}));
}

TEST_F(Bubble, WheelAsksForASizeAndWithOptionForAZoomWithinLimits) {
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
        const auto asked = bubble.scroll(m, c.delta, c.option);
        ASSERT_TRUE(asked) << c.name;
        EXPECT_EQ(asked->size.has_value(), c.size.has_value()) << c.name;
        EXPECT_EQ(asked->zoom.has_value(), c.zoom.has_value()) << c.name;
        if (c.size) EXPECT_NEAR(*asked->size, *c.size, 1e-9) << c.name;
        if (c.zoom) EXPECT_NEAR(*asked->zoom, *c.zoom, 1e-9) << c.name;
    }
    // The bubble only asks; the look changes it, and then it follows at once.
    EXPECT_DOUBLE_EQ(bubble.look().cameraSize, 0.28);
    bubble.apply([&] {
        CameraLook look = bubble.look();
        look.cameraSize = 0.3;
        return look;
    }());
    EXPECT_EQ(bubble.cameraShadowLayer()->presented<QRectF>(LayerProperty::bounds), QRectF(0, 0, 216, 216));

    const auto pinched = bubble.pinch(m, 0.2);
    ASSERT_TRUE(pinched && pinched->zoom);
    EXPECT_FALSE(pinched->size);
    EXPECT_NEAR(*pinched->zoom, 1.3, 1e-9);
    EXPECT_FALSE(bubble.scroll({10, 10}, 10, false)) << "outside the bubble";
    EXPECT_FALSE(bubble.pinch({10, 10}, 0.2));
}

TEST_F(Bubble, SoloOrWithoutACameraEveryPointerEventPassesThrough) {
    show([](CameraLook& v) { v.cameraSolo = true; });
    const LayerPoint m{640, 360};
    EXPECT_FALSE(bubble.press(m));
    EXPECT_FALSE(bubble.drag({700, 300}));
    EXPECT_FALSE(bubble.scroll(m, 10, false));
    EXPECT_FALSE(bubble.pinch(m, 0.2));
    show([](CameraLook& v) { v.cameraSolo = false; });
    bubble.setCameraPreview(nullptr);
    EXPECT_FALSE(bubble.press({1150, 130}));
}

} // namespace
} // namespace vx
