#include "core/StagedRig.h"

#include "stage/overlays/PresenterOverlays.h"

#include <QPainter>

using namespace vx;
using namespace vx::test;

// With the program's own measurement: the glow hugs a translucent window's visible outline, and an
// opaque window's picture (alpha forced) never replaces that outline with its plain rectangle.
TEST(WindowOutline, TheGlowFollowsTheMeasuredOutlineOfATranslucentWindowOnly) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.settings().setGlowOn(true);
    rig.showWindow({100, 100, 640, 480});
    // The window's own picture: a 20-pixel clear margin around content with corners of radius 10.
    QImage translucent(640, 480, QImage::Format_ARGB32_Premultiplied);
    translucent.fill(Qt::transparent);
    {
        QPainter p(&translucent);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawRoundedRect(QRectF(20, 20, 600, 440), 10, 10);
    }
    rig.capture->handlers.frame(CaptureFrame{translucent, 1});
    pump();
    rig.sim.clock->advance(0.3);
    rig.tick();
    ASSERT_TRUE(m.mainTimer().sourceShape());
    const WindowShape shape = *m.mainTimer().sourceShape();
    EXPECT_EQ(shape.left, 20);
    EXPECT_NEAR(shape.radius, 10, 1);
    EXPECT_DOUBLE_EQ(m.glow().radius, shape.radius + 1.5);
    EXPECT_EQ(m.glow().window.frame, QRectF(120 - 14, 120 - 14, 600 + 28, 440 + 28));

    rig.capture->handlers.frame(CaptureFrame{translucent.convertToFormat(QImage::Format_RGB32), 2});
    pump();
    rig.sim.clock->advance(1.0);
    rig.tick();
    EXPECT_EQ(m.mainTimer().sourceShape(), shape);
    EXPECT_DOUBLE_EQ(m.glow().radius, shape.radius + 1.5);
}
