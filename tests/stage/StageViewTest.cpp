#include "stage/StageFixture.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(StageView, PictureRectFitsOrFillsAndMapsFractions) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setSourceAspect(4.0 / 3.0);
    EXPECT_EQ(s.view.pictureRect(), QRectF(160, 0, 960, 720));
    EXPECT_EQ(s.view.viewPoint(PicturePoint(0, 0)), LayerPoint(160, 720));
    EXPECT_EQ(s.view.viewPoint(PicturePoint(1, 1)), LayerPoint(1120, 0));
    s.tune([](StageView::Settings& v) { v.fill = true; });
    EXPECT_EQ(s.view.pictureRect(), QRectF(0, -120, 1280, 960));
    EXPECT_EQ(s.view.captureLayer->contentsGravity(), ContentsGravity::resizeAspectFill);
    s.view.setSourceAspect(0);
    EXPECT_EQ(s.view.pictureRect(), QRectF(0, 0, 1280, 720));
    s.view.setSourceAspect(16.0 / 9.0);
    s.view.setSize(QSizeF(0, 720));
    EXPECT_EQ(s.view.pictureRect(), QRectF(0, 0, 0, 720));
}

TEST(StageView, ZoomKeepsThePointUnderTheFocusAndClampsIt) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setHasPicture(true);
    s.tune([](StageView::Settings& v) {
        v.zoomOn = true;
        v.zoomLevel = 0.5; // magnifies by at least 1
    });
    s.view.setPointer(PicturePoint(0.25, 0.25));
    s.view.updateZoom(false, 0.25);
    EXPECT_TRUE(s.view.pictureHost->transform().isIdentity());
    s.tune([](StageView::Settings& v) { v.zoomLevel = 2; });
    s.view.updateZoom(false, 0.25);
    auto mapped = [&](QPointF p) {
        // pictureHost's transform acts about the view's centre
        const QPointF c(640, 360);
        return s.view.pictureHost->transform().map(p - c) + c;
    };
    EXPECT_EQ(mapped(QPointF(320, 540)), QPointF(320, 540));
    EXPECT_EQ(mapped(QPointF(330, 540)), QPointF(340, 540));
    s.view.setPointer(std::nullopt); // the lens stays on the last focus
    s.view.updateZoom(false, 0.25);
    EXPECT_EQ(mapped(QPointF(320, 540)), QPointF(320, 540));
    s.view.zoomFocus = QPointF(-50, 900);
    s.view.updateZoom(false, 0.25);
    EXPECT_EQ(mapped(QPointF(0, 720)), QPointF(0, 720));
}

TEST(StageView, SpotlightDimsAroundThePointerAndRemakesTheBeamOnlyForANewRadius) {
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) { v.spotlightOn = true; });
    s.view.setPointer(PicturePoint(0.5, 0.5));
    s.view.updateSpotlight(false);
    EXPECT_DOUBLE_EQ(s.view.dimHost->opacity(), 0.4);
    const double e = 1.35 * 720 * 0.16;
    EXPECT_EQ(s.view.beamLayer->contents().width(), int(std::ceil(2 * e * 2))); // no window: scale 2
    const qint64 beam = s.view.beamLayer->contents().cacheKey();
    s.view.setPointer(PicturePoint(0.2, 0.3));
    s.view.updateSpotlight(false);
    EXPECT_EQ(s.view.beamLayer->contents().cacheKey(), beam);
    EXPECT_EQ(s.view.beamLayer->frame().center(), s.view.viewPoint(PicturePoint(0.2, 0.3)).qt());
    s.tune([](StageView::Settings& v) { v.spotlightRadius = 0.2; });
    s.view.updateSpotlight(false);
    EXPECT_NE(s.view.beamLayer->contents().cacheKey(), beam);
    s.view.setPointer(std::nullopt);
    s.view.updateSpotlight(true);
    s.advance(0.3);
    EXPECT_DOUBLE_EQ(s.view.dimHost->presented<double>(LayerProperty::opacity), 0.0);
    // The beam: clear inside 0.65 R, black in the corners.
    const QImage img = StageView::spotlightBeamImage(100, 1);
    EXPECT_EQ(img.pixelColor(100, 100).alpha(), 0);
    EXPECT_EQ(img.pixelColor(0, 0).alpha(), 255);
}

TEST(StageView, PictureChangesReportAndFadeInOnlyInAWindow) {
    StageFixture s;
    int reports = 0;
    s.view.onPictureChange = [&] { ++reports; };
    s.view.setHasPicture(false);
    EXPECT_EQ(reports, 0);
    s.view.setHasPicture(true);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(s.view.pictureHost->hasAnimation("arrive"));
    s.view.inWindow = true;
    s.view.setHasPicture(false);
    EXPECT_TRUE(s.view.idleTitleLayer->hasAnimation("arrive"));
    s.view.setHasPicture(true);
    EXPECT_TRUE(s.view.pictureHost->hasAnimation("arrive"));
}

TEST(StageView, ClickRingsGrowAtThePointerAndGoAway) {
    StageFixture s;
    s.tune([](StageView::Settings& v) { v.haloOn = true; });
    s.view.rippleAtPointer(); // no pointer: nothing
    EXPECT_TRUE(s.view.rippleHost->sublayers().empty());
    s.tune([](StageView::Settings& v) { v.haloColor = QColor(255, 189, 51); });
    s.view.setPointer(PicturePoint(0.5, 0.5));
    s.view.rippleAtPointer();
    ASSERT_EQ(s.view.rippleHost->sublayers().size(), 3u);
    s.advance(0.1);
    const QColor dot = s.at(160, 90);
    EXPECT_GT(dot.red(), 150);
    EXPECT_GT(dot.green(), 100);
    EXPECT_LT(dot.blue(), 120);
    s.advance(1.0);
    EXPECT_TRUE(s.view.rippleHost->sublayers().empty());
    // Under Reduce Motion the rings only fade.
    s.sim.reduceMotion->setOn(true);
    s.view.rippleAtPointer();
    const Animation* impact = s.view.rippleHost->sublayers()[1]->animation("impact");
    ASSERT_TRUE(impact);
    EXPECT_EQ(std::get<double>(impact->children[0].values[0]), 1.6);
    EXPECT_EQ(std::get<double>(impact->children[0].values[1]), 1.6);
}

TEST(StageView, NameTagEntersAfterHalfTheTransitionAndLeaves) {
    StageFixture s(QSizeF(1280, 720));
    s.view.showNameTag(QImage(), "First");
    s.view.showNameTag(QImage(), "Keynote"); // before the first entered
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 0.0);
    s.advance(0.29);
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 0.0);
    s.advance(0.02);
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 1.0);
    s.advance(0.35);
    EXPECT_DOUBLE_EQ(s.view.nameBox->presented<double>(LayerProperty::opacity), 1.0);
    EXPECT_EQ(s.view.nameLabel->string(), "Keynote");
    s.advance(1.8 - 0.35);
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 0.0);
    // Placement: medium on a 720-high stage is 32.4 points, the lower spot centred at H/3.
    const QRectF tag = s.view.nameBox->frame();
    EXPECT_NEAR(tag.height(), 1.6 * 32.4 + 0.6 * 32.4, 1e-9);
    EXPECT_NEAR(tag.center().y(), 240, 1e-9);
    EXPECT_NEAR(tag.center().x(), 640, 1e-9);
    // Under Reduce Motion the tag enters at once.
    s.sim.reduceMotion->setOn(true);
    s.view.showNameTag(QImage(), "Notes");
    s.sim.clock->runDue();
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 1.0);
}

TEST(StageView, NameTagWithoutANameNeverShowsThePreviousOne) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setNameTagNow(QImage(), "Secret Plans");
    s.view.setNameTagNow(QImage(), "");
    EXPECT_DOUBLE_EQ(s.view.nameBox->opacity(), 0.0);
    s.view.showNameTag(QImage(), "Secret Plans");
    s.advance(3);
    s.view.showNameTag(QImage(), ""); // a source without an owner or a title
    for (int i = 0; i < 30; ++i) {
        s.advance(0.1);
        EXPECT_DOUBLE_EQ(s.view.nameBox->presented<double>(LayerProperty::opacity), 0.0);
    }
}

TEST(StageView, NameTagStepsOffVisibleBoxesAndStaysOnStage) {
    StageFixture s(QSizeF(1280, 720));
    s.view.captionBox->setHidden(false);
    s.view.captionBox->setFrame(QRectF(400, 200, 480, 68));
    s.view.setNameTagNow(QImage(), "Keynote");
    const double m = 0.04 * 720;
    EXPECT_NEAR(s.view.nameBox->frame().y(), 268 + m / 2, 1e-9);
    // A top-row tag over an obstacle in its corner moves below it, clamped to the bottom margin.
    s.view.captionBox->setFrame(QRectF(0, 0, 1280, 720));
    s.tune([](StageView::Settings& v) { v.nameTagSpot = StageView::NameTagSpot::topLeft; });
    EXPECT_NEAR(s.view.nameBox->frame().y(), m, 1e-9);
    EXPECT_NEAR(s.view.nameBox->frame().x(), m, 1e-9);
    // A long name is cut to the stage less its margins.
    s.view.setNameTagNow(QImage(), QString(400, 'W'));
    EXPECT_NEAR(s.view.nameBox->frame().width(), 1280 - 2 * m, 1e-9);
}

TEST(StageView, KeycapsStayUntilAfterTheLatestShortcut) {
    StageFixture s(QSizeF(1280, 720));
    s.view.showKeys(QString::fromUtf8("⌘⇧P"));
    s.advance(0.2);
    EXPECT_DOUBLE_EQ(s.view.keysBox->presented<double>(LayerProperty::opacity), 1.0);
    EXPECT_NEAR(s.view.keysBox->frame().y(), 0.07 * 720, 1e-9);
    EXPECT_NEAR(s.view.keysBox->frame().height(), 1.9 * 36, 1e-9);
    s.advance(0.8);
    s.view.showKeys(QString::fromUtf8("⌘K"));
    s.advance(1.3); // 2.3 s after the first, 1.3 s after the second
    EXPECT_DOUBLE_EQ(s.view.keysBox->opacity(), 1.0);
    s.advance(0.2);
    EXPECT_DOUBLE_EQ(s.view.keysBox->opacity(), 0.0);
    s.advance(0.5);
    EXPECT_DOUBLE_EQ(s.view.keysBox->presented<double>(LayerProperty::opacity), 0.0);
}

TEST(StageView, CameraBubbleGeometry) {
    StageFixture s(QSizeF(1280, 720));
    auto video = Layer::make();
    s.view.setCameraPreview(video);
    EXPECT_FALSE(s.view.cameraShadowLayer->isHidden());
    const QRectF r = s.view.cameraFrame();
    EXPECT_NEAR(r.x(), 1049.6, 1e-9);
    EXPECT_NEAR(r.y(), 28.8, 1e-9);
    EXPECT_NEAR(r.width(), 201.6, 1e-9);
    EXPECT_NEAR(s.view.cameraClip->cornerRadius(), 100.8, 1e-9);
    EXPECT_NEAR(s.view.cameraClip->borderWidth(), 3.2256, 1e-9);
    EXPECT_NEAR(video->frame().width(), 358.4, 1e-4);
    EXPECT_NEAR(video->frame().x(), -78.4, 1e-4);
    s.tune([](StageView::Settings& v) {
        v.cameraCorner = StageView::Corner::custom;
        v.cameraCustom = QPointF(0, 0);
    });
    EXPECT_NEAR(s.view.cameraFrame().y(), 720 - 201.6, 1e-9);
    EXPECT_NEAR(s.view.cameraFrame().x(), 0, 1e-9);
}

} // namespace
} // namespace vx
