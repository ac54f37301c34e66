#include "CardTestSupport.h"
#include "platform/AppPaths.h"
#include "ui/settings/PhotoFramer.h"

#include <QApplication>
#include <QNativeGestureEvent>
#include <QPainter>
#include <cmath>

namespace vx::test {

class PhotoFramerTest : public PanelTest {
protected:
    std::shared_ptr<Defaults> store = Defaults::inMemory(QStringLiteral("framer"));
    StageSettings settings{store, std::make_shared<FixedAppPaths>(QString(), QString())};

    // Four quadrants of distinct colours, so a cut shows which part of the photo it took.
    static QImage photo(int w, int h) {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(0, 0, w / 2, h / 2, Qt::red);
        p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
        return img;
    }
    void expectStoredFinite() {
        for (double v :
             {settings.presenterPhotoZoom(), settings.presenterPhotoX(), settings.presenterPhotoY()})
            EXPECT_TRUE(std::isfinite(v));
        for (const char* key : {"presenterPhotoZoom", "presenterPhotoX", "presenterPhotoY"})
            EXPECT_TRUE(std::isfinite(store->doubleValue(QString::fromLatin1(key)).value_or(NAN))) << key;
    }
};

TEST_F(PhotoFramerTest, TheCentreRangeFollowsTheZoomAndThePhotoShape) {
    const struct {
        QSize photo;
        double zoom;
        double xMin, yMin;
    } cases[] = {
        {{800, 800}, 1, 0.5, 0.5},        {{1200, 800}, 1, 1 / 3.0, 0.5},
        {{1200, 800}, 2, 1 / 6.0, 0.25},  {{1200, 800}, 4, 1 / 12.0, 1 / 8.0},
        {{1200, 800}, 0.5, 1 / 3.0, 0.5}, {{1200, 800}, std::nan(""), 1 / 3.0, 0.5},
    };
    for (const auto& c : cases) {
        const PhotoOffsetRange r = PhotoFramer::photoOffsetRange(c.photo, c.zoom);
        EXPECT_NEAR(r.xMin, c.xMin, 1e-9) << c.zoom;
        EXPECT_NEAR(r.xMax, 1 - c.xMin, 1e-9) << c.zoom;
        EXPECT_NEAR(r.yMin, c.yMin, 1e-9) << c.zoom;
        EXPECT_NEAR(r.yMax, 1 - c.yMin, 1e-9) << c.zoom;
    }
}

TEST_F(PhotoFramerTest, DraggingMovesTheCropAgainstThePointerWithinTheRange) {
    PhotoFramer framer(settings, photo(1200, 800));
    settings.setPresenterPhotoZoom(2);
    // 800 / 2 / 96 pixels a point: 24 points to the right lower x by 1/12.
    framer.dragChanged({12, 0});
    framer.dragChanged({24, 0});
    EXPECT_NEAR(settings.presenterPhotoX(), 0.5 - 1 / 12.0, 1e-9);
    EXPECT_NEAR(settings.presenterPhotoY(), 0.5, 1e-9);
    framer.dragEnded();
    EXPECT_FALSE(framer.dragging());
    // A long drag stops at the range's ends.
    framer.dragChanged({-5000, 5000});
    EXPECT_NEAR(settings.presenterPhotoX(), 5 / 6.0, 1e-9);
    EXPECT_NEAR(settings.presenterPhotoY(), 0.25, 1e-9);
    framer.dragEnded();

    // A square photo at zoom 1 has nowhere to move.
    PhotoFramer square(settings, photo(600, 600));
    settings.setPresenterPhotoZoom(1);
    square.dragChanged({40, -30});
    square.nudgePhoto(0.05, 0.05);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoX(), 0.5);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoY(), 0.5);
}

// A stored zoom below 1 (the store enforces no range) must neither scale a drag past the photo nor,
// at 0, divide by zero and leave a number that is not finite behind.
TEST_F(PhotoFramerTest, ADragWithAZoomBelowOneUsesZoomOneAndStoresOnlyFiniteValues) {
    PhotoFramer framer(settings, photo(1200, 800));
    for (double zoom : {0.0, 0.5, -3.0}) {
        settings.setPresenterPhotoZoom(zoom);
        settings.setPresenterPhotoX(0.5);
        framer.dragChanged({12, 0});
        // As at zoom 1: 800 / 96 pixels a point.
        EXPECT_NEAR(settings.presenterPhotoX(), 0.5 - 12 * (800 / 96.0) / 1200, 1e-9) << zoom;
        framer.dragEnded();
        framer.pinchChanged(1.5);
        framer.pinchEnded();
        framer.nudgePhoto(0.05, 0);
        expectStoredFinite();
    }
    // A gesture that reports nonsense changes nothing.
    framer.dragChanged({std::nan(""), 0});
    framer.dragEnded();
    framer.pinchChanged(std::nan(""));
    framer.pinchEnded();
    expectStoredFinite();
}

TEST_F(PhotoFramerTest, PinchNudgeAndFitKeepTheirLimits) {
    PhotoFramer framer(settings, photo(1200, 800));
    framer.pinchChanged(3);
    framer.pinchChanged(9); // from the zoom the pinch began with
    EXPECT_DOUBLE_EQ(settings.presenterPhotoZoom(), 4);
    framer.pinchEnded();
    framer.pinchChanged(0.1);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoZoom(), 1);
    framer.pinchEnded();

    // "Move left" at the right end leaves x there and still writes y, clamped.
    settings.setPresenterPhotoZoom(2);
    settings.setPresenterPhotoX(5 / 6.0);
    settings.setPresenterPhotoY(0.9);
    framer.nudgePhoto(0.05, 0);
    EXPECT_NEAR(settings.presenterPhotoX(), 5 / 6.0, 1e-9);
    EXPECT_NEAR(settings.presenterPhotoY(), 0.75, 1e-9);

    // Zooming out leaves the stored centre alone; the cut clamps it.
    settings.setPresenterPhotoX(0.1);
    settings.setPresenterPhotoZoom(1);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoX(), 0.1);
    const auto cut = framer.photoPreview();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), QSize(800, 800));
    EXPECT_EQ(cut->pixelColor(10, 10), QColor(Qt::red));

    framer.fitWholePhoto();
    EXPECT_DOUBLE_EQ(settings.presenterPhotoZoom(), 1);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoX(), 0.5);
    EXPECT_DOUBLE_EQ(settings.presenterPhotoY(), 0.5);
}

TEST_F(PhotoFramerTest, TheCircleIsDraggedWithThePointerAndOffersMoveActions) {
    PhotoFramer framer(settings, photo(1200, 800));
    settings.setPresenterPhotoZoom(2);
    shown(framer);
    PhotoCircle* circle = framer.circle();
    EXPECT_EQ(circle->size(), QSize(96, 96));
    EXPECT_EQ(axName(circle), "Presenter photo");
    EXPECT_EQ(axHelp(circle), "Drag to move the photo in the circle");

    QTest::mousePress(circle, Qt::LeftButton, {}, QPoint(48, 48));
    QTest::mouseMove(circle, QPoint(72, 48));
    EXPECT_TRUE(framer.dragging());
    QTest::mouseRelease(circle, Qt::LeftButton, {}, QPoint(72, 48));
    EXPECT_FALSE(framer.dragging());
    EXPECT_NEAR(settings.presenterPhotoX(), 0.5 - 1 / 12.0, 1e-9);

    // A press in the corner outside the circle is not the photo's.
    QTest::mousePress(circle, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(circle, QPoint(40, 2));
    EXPECT_FALSE(framer.dragging());
    QTest::mouseRelease(circle, Qt::LeftButton, {}, QPoint(40, 2));

    // A pinch on the touchpad: changes under a hundredth are ignored, the rest zooms from where it began.
    settings.setPresenterPhotoZoom(2);
    const auto pinch = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, QPointF(48, 48),
                              QPointF(48, 48), circle->mapToGlobal(QPointF(48, 48)), value, QPointF());
        QApplication::sendEvent(circle, &e);
    };
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, 0.004);
    EXPECT_FALSE(framer.pinching());
    pinch(Qt::ZoomNativeGesture, 0.496);
    EXPECT_TRUE(framer.pinching());
    EXPECT_NEAR(settings.presenterPhotoZoom(), 2 * 1.004 * 1.496, 1e-9);
    pinch(Qt::EndNativeGesture, 0);
    EXPECT_FALSE(framer.pinching());

    auto* actions = ax(circle)->actionInterface();
    ASSERT_NE(actions, nullptr);
    for (const char* name : {"Move left", "Move right", "Move up", "Move down"})
        EXPECT_TRUE(actions->actionNames().contains(QString::fromLatin1(name))) << name;
    settings.setPresenterPhotoX(0.5);
    actions->doAction(QStringLiteral("Move left"));
    EXPECT_NEAR(settings.presenterPhotoX(), 0.55, 1e-9);
    actions->doAction(QStringLiteral("Move down"));
    EXPECT_NEAR(settings.presenterPhotoY(), 0.45, 1e-9);
}

TEST_F(PhotoFramerTest, GrabsShowTheCutInTheCircle) {
    PhotoFramer framer(settings, photo(1200, 800));
    settings.setPresenterPhotoZoom(4);
    settings.setPresenterPhotoX(0.2);
    settings.setPresenterPhotoY(0.2);
    for (auto appearance : {Appearance::light, Appearance::dark}) {
        theme->setAppearance(appearance);
        const QImage img = shown(framer, QSize(320, 100));
        img.save(QDir(outputFolder())
                     .filePath(QStringLiteral("photo-framer-%1.png")
                                   .arg(appearance == Appearance::dark ? "dark" : "light")));
        const QPoint middle = framer.circle()->geometry().center();
        // The top-left quarter fills the circle; its corners show the window.
        EXPECT_TRUE(near(img.pixelColor(middle), Qt::red));
        EXPECT_TRUE(
            near(img.pixelColor(framer.circle()->geometry().topLeft() + QPoint(2, 2)), windowColour()));
    }
}

} // namespace vx::test
