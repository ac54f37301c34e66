// The stage view as a whole: what it hands its elements, and what one element needs of another.
// Each element's own behaviour is tested with the element.
#include "stage/StageFixture.h"

#include "base/SerialQueue.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

const VeilText kPrivate{"Private window", "Not shared with the audience"};

TEST(StageView, FillComesFromTheSettingsAndTheShapeFromTheSource) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setSourceAspect(4.0 / 3.0);
    EXPECT_EQ(s.view.pictureRect(), QRectF(160, 0, 960, 720));
    EXPECT_EQ(s.view.viewPoint(PicturePoint(0, 0)), LayerPoint(160, 720));
    EXPECT_EQ(s.view.captureLayer()->contentsGravity(), ContentsGravity::resizeAspect);
    s.tune([](StageView::Settings& v) { v.fill = true; });
    EXPECT_EQ(s.view.pictureRect(), QRectF(0, -120, 1280, 960));
    EXPECT_EQ(s.view.captureLayer()->contentsGravity(), ContentsGravity::resizeAspectFill);
    s.view.setSize(QSizeF(0, 720));
    EXPECT_EQ(s.view.pictureRect(), QRectF(0, 0, 0, 720));
}

TEST(StageView, ResizingLaysOutEveryElement) {
    StageFixture s(QSizeF(640, 360));
    s.view.setCameraPreview(Layer::make());
    s.view.setVeil(kPrivate);
    s.view.setLiveCaption("hello");
    s.view.showKeys(QStringLiteral("⌘K"));
    s.view.setNameTagNow(QImage(), "Keynote");
    s.tune([](StageView::Settings& v) { v.idleTitle = "Back in a moment"; });
    s.view.setSize(QSizeF(1280, 720));
    EXPECT_EQ(s.view.root()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.captureLayer()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.transitions().heldLayer()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.backdrop().blurLayer()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.spotlight().dimHost()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.clickRings().rippleHost()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.drawHost()->frame(), QRectF(0, 0, 1280, 720));
    EXPECT_EQ(s.view.veil().veilCard()->frame().center(), QPointF(640, 360));
    EXPECT_NEAR(s.view.camera().cameraShadowLayer()->frame().x(), 1049.6, 1e-9);
    EXPECT_NEAR(s.view.captions().liveBox()->frame().y(), 0.07 * 720, 1e-9);
    EXPECT_NEAR(s.view.keycaps().keysBox()->frame().y(), s.view.captions().liveBox()->frame().bottom() + 0.02 * 720,
                1e-9);
    EXPECT_NEAR(s.view.nameTag().nameBox()->frame().center().x(), 640, 1e-9);
    EXPECT_NEAR(s.view.idleScreen().idleTitleLayer()->frame().width(), 0.8 * 1280, 1e-9);
}

TEST(StageView, PointerMovesTheSpotlightAndTheLensWhileOn) {
    StageFixture s(QSizeF(1280, 720));
    s.view.setHasPicture(true);
    s.tune([](StageView::Settings& v) {
        v.spotlightOn = true;
        v.zoomLevel = 2;
    });
    s.view.setPointer(PicturePoint(0.25, 0.25));
    EXPECT_EQ(s.view.spotlight().beamLayer()->frame().center(), QPointF(320, 540));
    EXPECT_TRUE(s.view.pictureHost()->transform().isIdentity()) << "the lens is off";
    s.tune([](StageView::Settings& v) { v.zoomOn = true; });
    s.advance(0.3);
    s.view.setPointer(PicturePoint(0.5, 0.5));
    const QPointF c(640, 360); // the host's transform acts about the stage's centre
    EXPECT_EQ(s.view.pictureHost()->transform().map(QPointF(650, 360) - c) + c, QPointF(660, 360));
    s.view.setHasPicture(false); // nothing to magnify
    EXPECT_TRUE(s.view.pictureHost()->transform().isIdentity());
}

TEST(StageView, PictureChangesReportAndFadeInOnlyInAWindow) {
    StageFixture s;
    int reports = 0;
    s.view.onPictureChange = [&] { ++reports; };
    s.view.setHasPicture(false);
    EXPECT_EQ(reports, 0);
    s.view.setHasPicture(true);
    EXPECT_EQ(reports, 1);
    EXPECT_FALSE(s.view.pictureHost()->hasAnimation("arrive"));
    s.view.showInWindow(1);
    s.view.setHasPicture(false);
    EXPECT_TRUE(s.view.idleScreen().idleTitleLayer()->hasAnimation("arrive"));
    EXPECT_TRUE(s.view.presenterCard().presenterCard()->hasAnimation("arrive"));
    s.view.setHasPicture(true);
    EXPECT_TRUE(s.view.pictureHost()->hasAnimation("arrive"));
    // Under a cut nothing fades.
    s.tune([](StageView::Settings& v) { v.transition = StageView::Transition::cut; });
    s.view.pictureHost()->removeAnimation("arrive");
    s.view.setHasPicture(false);
    s.view.setHasPicture(true);
    EXPECT_FALSE(s.view.pictureHost()->hasAnimation("arrive"));
}

TEST(StageView, BlurredBarsFollowThePictureItsShapeAndTheFill) {
    StageFixture s;
    s.view.setBackdropQueue(std::make_shared<ManualQueue>("velantrix.backdrop"));
    s.frame(Qt::red);
    s.tune([](StageView::Settings& v) { v.blurredBackdrop = true; });
    const auto shown = [&] { return !s.view.backdrop().blurLayer()->isHidden(); };
    EXPECT_FALSE(shown()) << "nothing on stage";
    s.view.setHasPicture(true);
    EXPECT_FALSE(shown()) << "the picture has the stage's shape";
    s.view.setSourceAspect(4.0 / 3.0);
    EXPECT_TRUE(shown());
    s.tune([](StageView::Settings& v) { v.fill = true; });
    EXPECT_FALSE(shown());
    s.tune([](StageView::Settings& v) { v.fill = false; });
    EXPECT_TRUE(shown());
    s.view.setHasPicture(false);
    EXPECT_FALSE(shown());
}

TEST(StageView, AHoldFreezesTheStageAsItShows) {
    StageFixture s;
    s.tune([](StageView::Settings& v) { v.backdrop = Qt::white; });
    EXPECT_EQ(s.view.root()->backgroundColor(), QColor(Qt::white));
    s.view.setTransitionOnce(StageView::Transition::cube);
    s.holdOver(Qt::red);
    EXPECT_TRUE(s.view.transitions().isHeld());
    EXPECT_EQ(s.view.transitions().heldLayer()->backgroundColor(), QColor(Qt::white));
    s.view.releaseHold();
    EXPECT_FALSE(s.view.pendingTransition());
    EXPECT_EQ(s.view.transitions().heldLayer()->zPosition(), 1.0); // the cube's
    s.view.dropHold();
    EXPECT_FALSE(s.view.transitions().isHeld());
}

TEST(StageView, NameTagEntersAfterHalfTheTransition) {
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) { v.transitionTime = 1.0; });
    s.view.showNameTag(QImage(), "Keynote");
    s.advance(0.49);
    EXPECT_DOUBLE_EQ(s.view.nameTag().nameBox()->opacity(), 0.0);
    s.advance(0.02);
    EXPECT_DOUBLE_EQ(s.view.nameTag().nameBox()->opacity(), 1.0);
    s.tune([](StageView::Settings& v) { v.nameTagSpot = StageView::NameTagSpot::topLeft; });
    EXPECT_NEAR(s.view.nameTag().nameBox()->frame().x(), 0.04 * 720, 1e-9);
    s.view.hideNameTag();
    EXPECT_DOUBLE_EQ(s.view.nameTag().nameBox()->opacity(), 0.0);
}

TEST(StageView, NameTagStepsOffTheCameraBubbleAndTheCaptionBoxes) {
    const double h = 720, m = 0.04 * h;
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) {
        v.nameTagSpot = StageView::NameTagSpot::topLeft;
        v.cameraCorner = StageView::Corner::topLeft;
    });
    s.view.setNameTagNow(QImage(), "Editor");
    EXPECT_NEAR(s.view.nameTag().nameBox()->frame().top(), h - m - s.view.nameTag().nameBox()->frame().height(),
                1e-9) << "no camera: the tag keeps its spot";
    s.view.setCameraPreview(Layer::make());
    s.view.setNameTagNow(QImage(), "Editor");
    const QRectF bubble = s.view.camera().cameraFrame();
    EXPECT_NEAR(s.view.nameTag().nameBox()->frame().bottom(), bubble.top() - m / 2, 1e-9);

    // On a 720-point stage with a two-line live caption and a caption line, a tag at the lower
    // spot meets the line and moves above it; with the live caption alone it stays.
    s.view.setCameraPreview(nullptr);
    s.tune([](StageView::Settings& v) { v.nameTagSpot = StageView::NameTagSpot::lower; });
    s.view.setLiveCaption(QStringLiteral(
        "so the first thing we did this quarter was move every build onto the shared cache and then we "
        "measured how long a clean checkout takes on the smallest machine we still support today"));
    s.view.setNameTagNow(QImage(), "Editor");
    const QRectF alone = s.view.nameTag().nameBox()->frame();
    EXPECT_NEAR(alone.y(), h / 3 - alone.height() / 2, 1e-9);
    s.tune([](StageView::Settings& v) {
        v.caption = "Quarterly review";
        v.captionOn = true;
    });
    s.view.setNameTagNow(QImage(), "Editor");
    EXPECT_NEAR(s.view.nameTag().nameBox()->frame().y(), s.view.captions().captionBox()->frame().bottom() + m / 2,
                1e-9);
}

TEST(StageView, KeycapsSitOnTopOfTheCaptionBoxes) {
    const double h = 720, base = 0.07 * h, gap = 0.02 * h;
    StageFixture s(QSizeF(1280, 720));
    s.view.showKeys(QStringLiteral("⌘K"));
    EXPECT_NEAR(s.view.keycaps().keysBox()->frame().y(), base, 1e-9);
    s.view.setLiveCaption("hello");
    EXPECT_NEAR(s.view.keycaps().keysBox()->frame().y(), s.view.captions().liveBox()->frame().bottom() + gap, 1e-9);
    s.tune([](StageView::Settings& v) {
        v.caption = "Quarterly review";
        v.captionOn = true;
    });
    EXPECT_NEAR(s.view.captions().captionBox()->frame().y(), s.view.captions().liveBox()->frame().bottom() + gap,
                1e-9);
    EXPECT_NEAR(s.view.keycaps().keysBox()->frame().y(), s.view.captions().captionBox()->frame().bottom() + gap,
                1e-9);
    s.view.hideKeycaps();
    EXPECT_DOUBLE_EQ(s.view.keycaps().keysBox()->opacity(), 0.0);
}

TEST(StageView, VeilBlursThePictureButNotTheIdleScreen) {
    StageFixture s(QSizeF(640, 360));
    s.view.setVeil(kPrivate);
    EXPECT_TRUE(s.view.pictureHost()->hasBlurFilter());
    EXPECT_FALSE(s.view.idleScreen().idleTitleLayer()->hasBlurFilter());
    EXPECT_EQ(s.view.veil().text(), kPrivate);
    s.view.setVeil(std::nullopt);
    s.advance(0.3);
    EXPECT_FALSE(s.view.pictureHost()->hasBlurFilter());
}

TEST(StageView, APresenterCardAtTheBottomLiftsTheIdleColumnButNeverPastTheTop) {
    StageFixture s(QSizeF(1280, 720));
    s.tune([](StageView::Settings& v) {
        v.idleTitle = "Back in a moment";
        v.idleSubtitle = "We start at ten";
        v.idleImage = StageFixture::solid(Qt::red, QSize(100, 100));
        v.presenter = StageView::Presenter{"Ada Lovelace", "Engineer", {}, {}};
        v.presenterSpot = StageView::PresenterSpot::bottom;
    });
    const QRectF card = s.view.presenterCard().presenterCard()->frame();
    EXPECT_EQ(card.y(), 36);
    EXPECT_NEAR(s.view.idleScreen().idleSubtitleLayer()->frame().y(), card.y() + card.height() + 0.04 * 720, 1e-6);

    s.view.setCountdownEnd(s.sim.clock->wallNow().addSecs(600)); // digits make the column too tall
    const QRectF logo = s.view.idleScreen().idleImageLayer()->frame();
    EXPECT_NEAR(logo.y() + logo.height(), 720, 1e-6);
    EXPECT_EQ(s.view.idleScreen().countdownLayer()->string(), "10:00");
    s.advance(1.5);
    s.view.countdownTimerFired();
    EXPECT_EQ(s.view.idleScreen().countdownLayer()->string(), "9:59");

    s.tune([](StageView::Settings& v) { v.presenterSpot = StageView::PresenterSpot::topRight; });
    EXPECT_NEAR(s.view.presenterCard().presenterCard()->frame().right(), 1280 - 36, 1);
    // A picture on stage hides the idle screen and its card.
    s.view.setHasPicture(true);
    EXPECT_TRUE(s.view.presenterCard().presenterCard()->isHidden());
    EXPECT_TRUE(s.view.idleScreen().idleTitleLayer()->isHidden());
}

TEST(StageView, IdleTextFollowsTheBackdropColour) {
    StageFixture s;
    s.tune([](StageView::Settings& v) {
        v.idleTitle = "Back in a moment";
        v.backdrop = Qt::white;
    });
    EXPECT_EQ(s.view.idleScreen().idleTitleLayer()->foregroundColor().rgb(), QColor::fromRgbF(0.1f, 0.1f, 0.1f).rgb());
}

TEST(StageView, TheIdleVideoIsReportedAndItsPosterShown) {
    StageFixture s;
    QList<std::optional<QUrl>> files;
    QList<bool> playing;
    s.view.onIdleVideoChange = [&](const std::optional<QUrl>& url) { files << url; };
    s.view.onIdleVideoPlaying = [&](bool on) { playing << on; };
    s.tune([](StageView::Settings& v) { v.idleBackgroundVideo = QUrl::fromLocalFile("/media/a.mp4"); });
    EXPECT_EQ(files, (QList<std::optional<QUrl>>{QUrl::fromLocalFile("/media/a.mp4")}));
    EXPECT_EQ(playing, QList<bool>{true});
    const QImage poster = StageFixture::solid(Qt::blue, QSize(64, 36));
    s.view.setIdleVideoPoster(poster);
    EXPECT_EQ(s.view.idleScreen().idleBackgroundLayer()->contents(), poster);
    s.view.setIdleVideoFrame(StageFixture::solid(Qt::green, QSize(64, 36)));
    EXPECT_FALSE(s.view.idleScreen().idleVideoLayer()->contents().isNull());
    s.view.setHasPicture(true);
    EXPECT_EQ(playing, (QList<bool>{true, false}));
}

TEST(StageView, ClickRingsAtThePointer) {
    StageFixture s;
    s.tune([](StageView::Settings& v) { v.haloOn = true; });
    s.view.rippleAtPointer();
    EXPECT_TRUE(s.view.clickRings().rippleHost()->sublayers().empty());
    s.view.setPointer(PicturePoint(0.5, 0.5));
    s.view.rippleAtPointer();
    EXPECT_EQ(s.view.clickRings().rippleHost()->sublayers().size(), 3u);
}

} // namespace
} // namespace vx
