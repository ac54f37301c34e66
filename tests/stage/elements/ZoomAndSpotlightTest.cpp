#include "stage/elements/ElementStage.h"
#include "stage/elements/Spotlight.h"
#include "stage/elements/ZoomLens.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ZoomLens, KeepsThePointUnderTheFocusAndClampsIt) {
    ElementStage s;
    auto host = Layer::make();
    withoutActions([&] {
        host->setBounds(s.state.bounds());
        host->setPosition(s.state.bounds().center());
    });
    ZoomLens lens(s.state, host, s.sim.reduceMotion);
    s.state.hasPicture = true;
    lens.apply({.zoomOn = true, .zoomLevel = 0.5}); // magnifies by at least 1
    s.state.pointer = PicturePoint(0.25, 0.25);
    lens.update(false, 0.25);
    EXPECT_TRUE(host->transform().isIdentity());
    lens.apply({.zoomOn = true, .zoomLevel = 2});
    auto mapped = [&](QPointF p) {
        // the host's transform acts about the stage's centre
        const QPointF c(640, 360);
        return host->transform().map(p - c) + c;
    };
    EXPECT_EQ(mapped(QPointF(320, 540)), QPointF(320, 540));
    EXPECT_EQ(mapped(QPointF(330, 540)), QPointF(340, 540));
    s.state.pointer.reset(); // the lens stays on the last focus
    lens.update(false, 0.25);
    EXPECT_EQ(mapped(QPointF(320, 540)), QPointF(320, 540));
    s.state.pointer = PicturePoint(-0.04, -0.25); // above and left of the stage: (-51.2, 900)
    lens.update(false, 0.25);
    EXPECT_EQ(mapped(QPointF(0, 720)), QPointF(0, 720));
    // Without a picture the lens shows the stage as it is.
    s.state.hasPicture = false;
    lens.update(false, 0.25);
    EXPECT_TRUE(host->transform().isIdentity());
}

TEST(Spotlight, DimsAroundThePointerAndRemakesTheBeamOnlyForANewRadius) {
    ElementStage s;
    Spotlight spot(s.state);
    s.add({spot.dimHost()});
    withoutActions([&] { spot.layout(); });
    spot.apply({.spotlightOn = true});
    s.state.pointer = PicturePoint(0.5, 0.5);
    spot.update(false);
    EXPECT_DOUBLE_EQ(spot.dimHost()->opacity(), 0.4);
    const double e = 1.35 * 720 * 0.16;
    EXPECT_EQ(spot.beamLayer()->contents().width(), int(std::ceil(2 * e * 2))); // no window: scale 2
    const qint64 beam = spot.beamLayer()->contents().cacheKey();
    s.state.pointer = PicturePoint(0.2, 0.3);
    spot.update(false);
    EXPECT_EQ(spot.beamLayer()->contents().cacheKey(), beam);
    EXPECT_EQ(spot.beamLayer()->frame().center(), s.state.viewPoint(PicturePoint(0.2, 0.3)).qt());
    spot.apply({.spotlightOn = true, .spotlightRadius = 0.2});
    EXPECT_NE(spot.beamLayer()->contents().cacheKey(), beam);
    s.state.pointer.reset();
    spot.update(true);
    s.advance(0.3);
    EXPECT_DOUBLE_EQ(spot.dimHost()->presented<double>(LayerProperty::opacity), 0.0);
    // The beam: clear inside 0.65 R, black in the corners.
    const QImage img = Spotlight::spotlightBeamImage(100, 1);
    EXPECT_EQ(img.pixelColor(100, 100).alpha(), 0);
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 255);
}

TEST(Spotlight, NewStrengthShowsAtOnceAndSwitchingOnFades) {
    ElementStage s;
    Spotlight spot(s.state);
    s.add({spot.dimHost()});
    s.state.pointer = PicturePoint(0.5, 0.5);
    spot.apply({.spotlightOn = true});
    s.advance(0.1);
    const double rising = spot.dimHost()->presented<double>(LayerProperty::opacity);
    EXPECT_GT(rising, 0.0);
    EXPECT_LT(rising, 0.4);
    s.advance(0.2);
    spot.apply({.spotlightOn = true, .dimStrength = 0.7});
    EXPECT_DOUBLE_EQ(spot.dimHost()->presented<double>(LayerProperty::opacity), 0.7);
    // In a window the beam is drawn at the window's scale.
    s.state.inWindow = true;
    s.state.backingScale = 1;
    spot.apply({.spotlightOn = true, .spotlightRadius = 0.1, .dimStrength = 0.7});
    EXPECT_EQ(spot.beamLayer()->contents().width(), int(std::ceil(2 * 1.35 * 72)));
}

} // namespace
} // namespace vx
