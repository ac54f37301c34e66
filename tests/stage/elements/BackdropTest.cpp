#include "stage/elements/Backdrop.h"
#include "stage/elements/BackdropBlur.h"
#include "stage/elements/ElementStage.h"

#include "base/SerialQueue.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace vx {
namespace {

// A 16:9 stage showing a 4:3 frame with the blurred backdrop chosen; blurs wait on a manual queue.
struct BlurredBars : ElementStage {
    Layer::Ptr capture = Layer::make();
    Backdrop backdrop{state, capture, sim.clock};
    std::shared_ptr<ManualQueue> queue = std::make_shared<ManualQueue>("velantrix.backdrop");

    BlurredBars() : ElementStage(QSizeF(320, 180)) {
        add({backdrop.blurLayer()});
        withoutActions([&] { backdrop.layout(); });
        backdrop.setQueue(queue);
        state.sourceAspect = 4.0 / 3.0;
        state.hasPicture = true;
        frame(Qt::red);
        blurred(true);
    }
    void frame(QColor colour, QSize size = QSize(320, 240)) { capture->setContents(solid(colour, size)); }
    void blurred(bool on) { backdrop.apply({.blurredBackdrop = on}); }
    // The worker runs the blur and its result reaches the main thread.
    void finishBlur() {
        queue->drain();
        QCoreApplication::processEvents();
    }
};

TEST(Backdrop, BlurredOnlyBesideAFittedPictureOfAnotherShape) {
    struct Case {
        const char* what;
        bool blurred, picture, fill;
        double aspect;
        bool expected;
    };
    const Case cases[] = {
        {"4:3 on 16:9", true, true, false, 4.0 / 3.0, true},
        {"1921 x 1080 on 16:9", true, true, false, 1921.0 / 1080.0, false},
        {"filled", true, true, true, 4.0 / 3.0, false},
        {"nothing on stage", true, false, false, 4.0 / 3.0, false},
        {"a plain colour chosen", false, true, false, 4.0 / 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ElementStage s(QSizeF(320, 180));
        auto capture = Layer::make();
        capture->setContents(ElementStage::solid(Qt::red));
        Backdrop backdrop(s.state, capture, s.sim.clock);
        backdrop.setQueue(std::make_shared<ManualQueue>("velantrix.backdrop"));
        s.state.sourceAspect = c.aspect;
        s.state.hasPicture = c.picture;
        s.state.fill = c.fill;
        backdrop.apply({.blurredBackdrop = c.blurred});
        backdrop.update();
        EXPECT_EQ(backdrop.needsBlur(), c.expected);
        EXPECT_EQ(backdrop.blurLayer()->isHidden(), !c.expected);
        EXPECT_EQ(backdrop.refreshing(), c.expected);
    }
}

TEST(Backdrop, OneBlurInFlightAndOnlyForAChangedFrame) {
    BlurredBars s;
    EXPECT_EQ(s.queue->pending(), 1u);
    s.advance(0.5); // an unchanged frame, and a blur still running
    EXPECT_EQ(s.queue->pending(), 1u);
    s.frame(Qt::blue);
    s.advance(0.125);
    EXPECT_EQ(s.queue->pending(), 1u);
    s.finishBlur();
    EXPECT_FALSE(s.backdrop.busy());
    EXPECT_EQ(s.backdrop.blurLayer()->contents().size(), QSize(158, 118));
    EXPECT_EQ(s.backdrop.shownBlur(), s.backdrop.blurLayer()->contents());
    // The blue frame arrived while busy: the next tick sends it, then nothing until it changes.
    s.advance(0.125);
    EXPECT_EQ(s.queue->pending(), 1u);
    s.finishBlur();
    s.advance(1.0);
    EXPECT_EQ(s.queue->pending(), 0u);
    // The new blur cross-fades over the old one.
    s.frame(Qt::green);
    s.advance(0.125);
    s.finishBlur();
    const QColor shown = s.at(4, 90); // in the bar left of the picture
    s.advance(0.1);
    EXPECT_NE(s.at(4, 90), shown);
    s.advance(0.15);
    const QColor settled = s.at(4, 90);
    EXPECT_GT(settled.green(), settled.blue());
}

TEST(Backdrop, SwitchingOffEmptiesAtOnceAndDropsTheBlurInFlight) {
    BlurredBars s;
    s.finishBlur();
    ASSERT_FALSE(s.backdrop.blurLayer()->contents().isNull());
    s.frame(Qt::blue);
    s.advance(0.125);
    ASSERT_EQ(s.queue->pending(), 1u);
    s.blurred(false);
    EXPECT_TRUE(s.backdrop.blurLayer()->isHidden());
    EXPECT_TRUE(s.backdrop.blurLayer()->contents().isNull());
    EXPECT_TRUE(s.backdrop.shownBlur().isNull());
    EXPECT_FALSE(s.backdrop.refreshing());
    // Back on before the old blur lands: the old frame's blur is not shown.
    s.blurred(true);
    s.finishBlur();
    EXPECT_TRUE(s.backdrop.blurLayer()->contents().isNull());
    EXPECT_FALSE(s.backdrop.busy());
    s.advance(0.125);
    s.finishBlur();
    EXPECT_FALSE(s.backdrop.blurLayer()->contents().isNull());
}

TEST(Backdrop, ABlurLandingAfterTheBackdropIsGoneIsDropped) {
    ElementStage s(QSizeF(320, 180));
    auto capture = Layer::make();
    capture->setContents(ElementStage::solid(Qt::red, QSize(320, 240)));
    auto queue = std::make_shared<ManualQueue>("velantrix.backdrop");
    s.state.sourceAspect = 4.0 / 3.0;
    s.state.hasPicture = true;
    {
        Backdrop backdrop(s.state, capture, s.sim.clock);
        backdrop.setQueue(queue);
        backdrop.apply({.blurredBackdrop = true});
        ASSERT_EQ(queue->pending(), 1u);
    }
    queue->drain();
    QCoreApplication::processEvents(); // would touch the backdrop that is gone
}

TEST(Backdrop, PipelineScalesDropsTheEdgeBlursAndDarkens) {
    struct Case {
        QSize frame;
        QSize expected;
    };
    const Case cases[] = {
        {QSize(1920, 1080), QSize(158, 88)},
        {QSize(7, 100), QSize(0, 0)},   // under 8 pixels
        {QSize(1000, 10), QSize(0, 0)}, // 1.6 pixels high once scaled
        {QSize(160, 120), QSize(158, 118)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width());
        EXPECT_EQ(blurredBackdropImage(ElementStage::solid(Qt::white, c.frame)).size(), c.expected);
    }
    // White darkened by 1.6 stops in linear light is about a third of the light: 156 encoded.
    const QImage white = blurredBackdropImage(ElementStage::solid(Qt::white, QSize(1920, 1080)));
    for (const QPoint p : {QPoint(0, 0), QPoint(79, 44), QPoint(157, 87)})
        EXPECT_NEAR(white.pixelColor(p).red(), 156, 2);
    // Half black, half white: the edge between them is soft.
    QImage halves = ElementStage::solid(Qt::black, QSize(1920, 1080));
    for (int y = 0; y < 1080; ++y)
        for (int x = 960; x < 1920; ++x)
            halves.setPixel(x, y, qRgb(255, 255, 255));
    const QImage soft = blurredBackdropImage(halves);
    EXPECT_LT(soft.pixelColor(0, 44).red(), 5);
    EXPECT_NEAR(soft.pixelColor(157, 44).red(), 156, 2);
    const int middle = soft.pixelColor(79, 44).red();
    EXPECT_GT(middle, 20);
    EXPECT_LT(middle, 140);
}

TEST(Backdrop, ImmediateBlurFillsTheLayerAtOnce) {
    BlurredBars s;
    s.backdrop.blurNow();
    EXPECT_EQ(s.backdrop.blurLayer()->contents().size(), QSize(158, 118));
    s.blurred(false);
    s.backdrop.blurNow(); // not chosen: nothing
    EXPECT_TRUE(s.backdrop.blurLayer()->contents().isNull());
}

} // namespace
} // namespace vx
