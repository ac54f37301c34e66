#include "stage/overlays/OverlayView.h"
#include "stage/overlays/PresenterOverlays.h"
#include "base/Clock.h"
#include "platform/sim/SimPlatform.h"
#include "stage/elements/Spotlight.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

#include <QPainterPath>
#include <gtest/gtest.h>

using namespace vx;

namespace {

// What the overlay's window shows, as the window paints it.
QImage grabbed(const OverlayWindow& w) {
    EXPECT_NE(w.view(), nullptr);
    if (!w.view()) return {};
    return w.view()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

int alphaAt(const QImage& img, int x, int y) {
    return qAlpha(img.pixel(x, y));
}

// As on a desktop without a compositing manager.
void translucencyOff(SimPlatform& sim) {
    sim.overlaySupport->translucent = [] { return false; };
}

} // namespace

TEST(GlowOverlay, OutlinesAWindowJustOutsideItsContentAndADisplayJustInsideItsEdge) {
    struct Case {
        const char* what;
        std::optional<std::uint32_t> window;
        std::optional<WindowShape> shape;
        QRectF rect;
        QRectF frame;
        double radius;
        double inset; // where the 3-point line runs, from the frame's edge to its middle
        int level;
    };
    const Case cases[] = {
        {"window without shape", 42u, std::nullopt, QRectF(200, 150, 400, 300), QRectF(186, 136, 428, 328),
         13.5, 12.5, OverlayWindow::kNormalLevel},
        {"window with shape", 42u, WindowShape{20, 10, 20, 30, 8}, QRectF(200, 150, 400, 300),
         QRectF(206, 146, 388, 288), 9.5, 12.5, OverlayWindow::kNormalLevel},
        {"display", std::nullopt, std::nullopt, QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480), 0, 3,
         OverlayWindow::kFrontLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SimPlatform sim;
        sim.reduceMotion->setOn(true);
        GlowOverlay glow(sim.platform());
        glow.update(c.window, c.shape, ScreenRect(c.rect));
        EXPECT_EQ(glow.window.frame, c.frame);
        EXPECT_EQ(glow.radius, c.radius);
        EXPECT_TRUE(glow.window.visible);
        EXPECT_EQ(glow.window.level, c.level);
        EXPECT_EQ(glow.window.above, c.window);
        ASSERT_NE(glow.window.view(), nullptr);
        EXPECT_EQ(glow.window.view()->geometry(), c.frame.toAlignedRect());

        const QImage img = grabbed(glow.window);
        ASSERT_EQ(img.size(), c.frame.size().toSize());
        const int w = img.width(), h = img.height();
        const int line = int(c.inset); // the pixel row in the middle of the line
        // The line is opaque on all four sides; the content inside stays clear.
        for (QPoint p : {QPoint(w / 2, line), QPoint(w / 2, h - 1 - line), QPoint(line, h / 2),
                         QPoint(w - 1 - line, h / 2)})
            EXPECT_EQ(alphaAt(img, p.x(), p.y()), 255) << p.x() << "," << p.y();
        EXPECT_EQ(alphaAt(img, w / 2, h / 2), 0);
        // A gradient from amber at the top left to orange at the bottom right.
        const QColor topLeft = img.pixelColor(line, line + int(c.radius) + 4);
        const QColor bottomRight = img.pixelColor(w - 1 - line, h - 1 - line - int(c.radius) - 4);
        EXPECT_GT(topLeft.green(), bottomRight.green() + 8);
        EXPECT_GT(topLeft.red(), 200);
        // Square corners are drawn to the corner; round ones leave it.
        const int corner = alphaAt(img, line, line);
        if (c.radius == 0)
            EXPECT_EQ(corner, 255);
        else
            EXPECT_LT(corner, 255);
    }
}

TEST(GlowOverlay, ASecondUpdateWithTheSameFrameOnlyOrdersTheWindowAgain) {
    SimPlatform sim;
    sim.reduceMotion->setOn(true);
    GlowOverlay glow(sim.platform());
    const ScreenRect rect(100, 100, 300, 200);
    glow.update(7u, std::nullopt, rect);
    const auto version = glow.window.content->treeVersion();
    glow.window.orderOut();
    EXPECT_FALSE(glow.window.view()->isVisible());
    glow.update(7u, std::nullopt, rect);
    EXPECT_EQ(glow.window.content->treeVersion(), version);
    EXPECT_TRUE(glow.window.visible);
    EXPECT_TRUE(glow.window.view()->isVisible());
    EXPECT_EQ(glow.window.above, 7u);
    // A new shape with another corner radius draws again.
    glow.update(7u, WindowShape{0, 0, 0, 0, 4}, rect);
    EXPECT_NE(glow.window.content->treeVersion(), version);
    EXPECT_EQ(glow.radius, 5.5);
}

TEST(GlowOverlay, ThePulseStopsWithReduceMotionAndComesBackWithoutIt) {
    SimPlatform sim;
    GlowOverlay glow(sim.platform());
    glow.pulseAt(0);
    EXPECT_DOUBLE_EQ(glow.glow->haloRadius(), 4);
    EXPECT_DOUBLE_EQ(glow.glow->haloOpacity(), 0.25);
    glow.pulseAt(1.6);
    EXPECT_DOUBLE_EQ(glow.glow->haloRadius(), 18);
    EXPECT_DOUBLE_EQ(glow.glow->haloOpacity(), 1);
    glow.pulseAt(2.4); // on its way back
    EXPECT_GT(glow.glow->haloRadius(), 4);
    EXPECT_LT(glow.glow->haloRadius(), 18);
    sim.reduceMotion->setOn(true);
    glow.pulseAt(0.3);
    EXPECT_DOUBLE_EQ(glow.glow->haloRadius(), 9);
    EXPECT_DOUBLE_EQ(glow.glow->haloOpacity(), 1);
    sim.reduceMotion->setOn(false);
    glow.pulseAt(0);
    EXPECT_DOUBLE_EQ(glow.glow->haloRadius(), 4);
}

// A pulse comes back to the same few looks: each is drawn once, and what shows at any moment is
// what a fresh drawing of that moment gives, cut to the same shape.
TEST(GlowOverlay, EachLookOfThePulseIsDrawnOnceAndShowsAsIfDrawnAfresh) {
    for (const bool translucent : {true, false}) {
        SCOPED_TRACE(translucent ? "translucent" : "cut to shape");
        SimPlatform sim;
        if (!translucent) translucencyOff(sim);
        const ScreenRect rect(0, 0, 400, 300);
        GlowOverlay glow(sim.platform());
        glow.update(9u, std::nullopt, rect);
        OverlayView* v = glow.window.view();
        ASSERT_NE(v, nullptr);
        for (double t = 0; t < 3.2; t += 0.02)
            glow.pulseAt(t);
        EXPECT_EQ(v->keptLooks(), translucent ? 13u : 6u);
        const auto version = glow.window.content->treeVersion();
        for (double t = 3.2; t < 6.4; t += 0.02)
            glow.pulseAt(t);
        EXPECT_EQ(glow.window.content->treeVersion(), version); // no layer touched, nothing drawn

        glow.pulseAt(3.2 + 1.1);
        GlowOverlay fresh(sim.platform());
        fresh.update(9u, std::nullopt, rect);
        fresh.pulseAt(1.1);
        EXPECT_TRUE(grabbed(glow.window) == grabbed(fresh.window));
        if (!translucent) {
            EXPECT_FALSE(v->mask().isEmpty());
            EXPECT_EQ(v->mask(), fresh.window.view()->mask());
        }

        // Another frame draws afresh.
        glow.update(9u, std::nullopt, ScreenRect(0, 0, 500, 300));
        EXPECT_LE(v->keptLooks(), 1u);
        EXPECT_NE(glow.window.content->treeVersion(), version);
    }
}

// The glow of a whole display, its window shown: the window spans the display while the glow
// draws only a band along its edge.
struct DisplayGlow : ::testing::Test {
    SimPlatform sim;
    GlowOverlay glow{sim.platform()};
    OverlayView* view = nullptr;
    void SetUp() override {
        glow.update(std::nullopt, std::nullopt, ScreenRect(0, 0, 800, 600));
        view = glow.window.view();
        ASSERT_NE(view, nullptr);
    }
};

// Each new look is drawn into the memory of the last one rather than into a second picture of the
// whole window.
TEST_F(DisplayGlow, NewLooksAreDrawnIntoTheLastOnesMemory) {
    glow.pulseAt(0.5);
    const uchar* first = view->picture().constBits();
    glow.pulseAt(1.6); // a look not drawn before
    EXPECT_EQ(view->picture().constBits(), first);
    const QImage full = grabbed(glow.window);
    glow.pulseAt(0.5); // kept, shown from its pieces
    EXPECT_FALSE(grabbed(glow.window) == full);
    glow.pulseAt(1.6);
    EXPECT_TRUE(grabbed(glow.window) == full);
    glow.pulseAt(2.0); // new again
    EXPECT_EQ(view->picture().constBits(), first);
}

// A kept look holds what it draws: the faint steps of the pulse reach less far than the band the
// full glow needs, and keep less.
TEST_F(DisplayGlow, KeptLooksHoldOnlyWhatTheyDraw) {
    glow.pulseAt(0.1); // the faintest
    const std::size_t faint = view->keptBytes();
    ASSERT_GT(faint, 0u);
    glow.pulseAt(1.6); // the full glow
    EXPECT_LT(faint, (view->keptBytes() - faint) * 3 / 4);
}

TEST(GlowOverlay, AFramePartlyAboveTheScreenIsKept) {
    SimPlatform sim;
    GlowOverlay glow(sim.platform());
    glow.update(3u, std::nullopt, ScreenRect(50, -40, 300, 200));
    EXPECT_EQ(glow.window.view()->geometry(), QRect(36, -54, 328, 228));
}

TEST(GlowOverlay, WithoutTranslucencyTheWindowIsCutToItsLine) {
    SimPlatform sim;
    translucencyOff(sim);
    sim.reduceMotion->setOn(true);
    GlowOverlay glow(sim.platform());
    glow.update(std::nullopt, std::nullopt, ScreenRect(0, 0, 200, 100));
    OverlayView* v = glow.window.view();
    ASSERT_NE(v, nullptr);
    v->picture();
    const QRegion shape = v->mask();
    EXPECT_TRUE(shape.contains(QPoint(100, 3)));   // the line
    EXPECT_FALSE(shape.contains(QPoint(100, 50))); // the display's content
}

TEST(SpotlightOverlay, DimsAroundTheBeamAndStaysAwayWithoutTranslucency) {
    SimPlatform sim;
    SpotlightOverlay spot(sim.platform());
    const QRectF rect(0, 0, 400, 300);
    const double reach = 1.35 * 40;
    const QPointF p(200, 150); // y up inside the overlay
    const QRectF bounds(0, 0, rect.width(), rect.height());
    const QRectF beam(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
    spot.window.frame = rect;
    withoutActions([&] {
        spot.dimHost->setFrame(bounds);
        spot.dimOutside->setFrame(bounds);
        spot.dimHost->setOpacity(0.5);
        spot.placeBeam(bounds, beam);
        spot.beamLayer->setContents(Spotlight::spotlightBeamImage(reach, 1));
    });
    spot.window.orderInFront();
    const QImage img = grabbed(spot.window);
    ASSERT_EQ(img.size(), QSize(400, 300));
    EXPECT_NEAR(alphaAt(img, 20, 20), 128, 2);         // dimmed
    EXPECT_EQ(alphaAt(img, 200, 150), 0);              // the beam's centre
    EXPECT_NEAR(alphaAt(img, 200, 150 - 53), 128, 20); // the beam's soft edge meets the dimming

    translucencyOff(sim);
    spot.window.orderInFront();
    EXPECT_TRUE(spot.window.visible); // the model still counts it as placed
    EXPECT_FALSE(spot.window.view()->isVisible());
}

TEST(InkOverlay, MirrorsTheStagesDrawingOverTheSharedWindow) {
    SimPlatform sim;
    InkOverlay overlay(sim.platform());
    overlay.update(ScreenRect(100, 100, 400, 200), 9u);
    auto stageHost = Layer::make();
    stageHost->setFrame(QRectF(0, 0, 800, 400));
    InkCanvas stage(
        stageHost, [](PicturePoint p) { return layerPoint(p, LayerRect(0, 0, 800, 400)); },
        [] { return 4.0; }, sim.clock);
    stage.setColor(Qt::red);
    stage.setMirror(overlay.ink());
    stage.draw(QPointF(0.1, 0.25));
    stage.draw(QPointF(0.5, 0.25));
    stage.draw(QPointF(0.9, 0.25));
    stage.draw(std::nullopt);
    ASSERT_FALSE(overlay.ink()->strokes().empty());

    const QImage img = grabbed(overlay.window);
    ASSERT_EQ(img.size(), QSize(400, 200));
    // A quarter down from the top, across the middle.
    const QColor ink = img.pixelColor(200, 50);
    EXPECT_EQ(ink.alpha(), 255);
    EXPECT_GT(ink.red(), 200);
    EXPECT_LT(ink.green(), 60);
    EXPECT_EQ(alphaAt(img, 200, 150), 0);
    EXPECT_EQ(overlay.window.above, 9u);
}
