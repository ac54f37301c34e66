#include "platform/sim/SimPlatform.h"
#include "stage/StageWindowController.h"

#include <QScreen>
#include <gtest/gtest.h>
#include <QGuiApplication>

namespace vx {
namespace {

struct WindowFixture {
    SimPlatform sim;
    std::unique_ptr<StageWindowController> stage;
    WindowFixture() { make(); }
    void make() { stage = std::make_unique<StageWindowController>(Layer::make(), sim.platform()); }
    std::optional<QString> storedFrame() { return sim.defaults->standard()->stringValue("VelantrixStage"); }
};

TEST(StageWindow, FirstLaunchIsA1280By720TitledWindowWithoutMinimiseButton) {
    WindowFixture f;
    QWidget* w = f.stage->window;
    EXPECT_EQ(w->geometry().size(), QSize(1280, 720));
    EXPECT_EQ(w->windowTitle(), "Velantrix: Share This Window");
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(f.stage->cover->windowTitle(), "Velantrix Cover (not for sharing)");
    EXPECT_EQ(f.stage->note->windowTitle(), "Velantrix Note (not for sharing)");
    EXPECT_EQ(f.stage->cover->accessibleName(), "Stage cover");
}

TEST(StageWindow, AspectChangeKeepsTheWidthWithinTheScreenAndTheTopLeftCorner) {
    WindowFixture f;
    f.stage->show();
    QWidget* w = f.stage->window;
    const QPoint corner = w->geometry().topLeft();
    const int visible = w->screen()->availableGeometry().height();
    f.stage->aspect = QSizeF(4, 3);
    f.stage->applyAspect();
    const int expectedH = std::min(960, visible - 40);
    EXPECT_EQ(w->geometry().height(), expectedH);
    EXPECT_EQ(w->geometry().width(), expectedH == 960 ? 1280 : int(std::lround(4.0 * expectedH / 3)));
    EXPECT_EQ(w->geometry().topLeft(), corner);
    EXPECT_EQ(w->minimumHeight(), 360);
    // A content area already at the aspect is left alone and not saved again.
    f.sim.defaults->standard()->set("VelantrixStage", "untouched");
    f.stage->applyAspect();
    EXPECT_EQ(f.storedFrame().value_or(""), "untouched");
    // The saved frame comes back at the next launch.
    f.stage->saveFrame();
    const QString saved = f.storedFrame().value_or("");
    const QSize savedSize = w->geometry().size();
    f.make(); // the old window is gone from here on
    EXPECT_EQ(f.storedFrame().value_or(""), saved);
    EXPECT_EQ(f.stage->window->geometry().size(), savedSize);
}

TEST(StageWindow, TheSharedWindowKeepsItsPixelsAndHintsItsAspect) {
    WindowFixture f;
    f.stage->show();
    const WId id = f.stage->window->winId();
    EXPECT_TRUE(f.sim.windowSharing->kept[id]);
    EXPECT_EQ(f.sim.windowSharing->aspects[id], QSizeF(16, 9));
    f.stage->aspect = QSizeF(4, 3);
    f.stage->applyAspect();
    EXPECT_EQ(f.sim.windowSharing->aspects[id], QSizeF(4, 3));
    // A size the window manager left off the aspect is corrected once the resize has settled.
    f.stage->window->resize(1000, 1000);
    f.sim.clock->advance(0.1);
    EXPECT_EQ(f.stage->window->height(), 1000);
    f.sim.clock->advance(0.3);
    EXPECT_EQ(f.stage->window->size(), QSize(1000, 750));
}

// The controls go directly above the stage (or its cover), the welcome guide above them; neither is
// lifted over everything else.
TEST(StageWindow, PanelsAreOrderedDirectlyAboveTheStage) {
    WindowFixture f;
    f.stage->show();
    QWidget controls, welcome;
    controls.setWindowTitle("Velantrix Controls");
    welcome.setObjectName("welcome");
    controls.show();
    welcome.show();
    for (const bool covered : {false, true}) {
        SCOPED_TRACE(covered ? "covered" : "uncovered");
        f.stage->parked = covered;
        f.stage->updateCover();
        f.sim.desktop->orderingsAbove.clear();
        f.stage->orderPanelsAbove();
        const WId base = (covered ? f.stage->cover : f.stage->window)->winId();
        const std::vector<std::pair<WId, WId>> expected{{controls.winId(), base},
                                                        {welcome.winId(), controls.winId()}};
        EXPECT_EQ(f.sim.desktop->orderingsAbove, expected);
    }
}

// A still stage runs no frame timer; a change paints and keeps it going only while something moves.
TEST(StageWindow, OnlyAChangeOrAnAnimationKeepsTheFrameTimerRunning) {
    SimPlatform sim;
    auto capture = Layer::make();
    StageWindowController stage(capture, sim.platform());
    stage.show();
    QCoreApplication::processEvents();
    StageWindow& w = *stage.window;
    w.frameTick();
    w.frameTick();
    EXPECT_FALSE(w.frameTimerRunning());
    const int composed = stage.view->compositor().composedCount();

    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::red);
    capture->setContents(frame);
    EXPECT_TRUE(w.frameTimerRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(stage.view->compositor().composedCount(), composed + 1);
    w.frameTick();
    EXPECT_FALSE(w.frameTimerRunning());
}

// Frames arriving faster than the display refreshes are composed once per refresh, and the newest
// one is what shows.
TEST(StageWindow, FramesBetweenTwoRefreshesAreComposedOnceTheNewestWinning) {
    SimPlatform sim;
    auto capture = Layer::make();
    StageWindowController stage(capture, sim.platform());
    stage.show();
    stage.view->setHasPicture(true);
    QCoreApplication::processEvents();
    // The picture's arrival plays out and the timer stops.
    for (int refresh = 0; refresh < 60 && stage.window->frameTimerRunning(); ++refresh) {
        sim.clock->advance(1.0 / 60);
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(stage.window->frameTimerRunning());
    const Compositor& compositor = stage.view->compositor();
    auto frame = [&](QColor colour) {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        capture->setContents(image);
        QCoreApplication::processEvents();
    };
    auto centre = [&] {
        const QImage& picture = compositor.latest();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    const int composed = compositor.composedCount();

    // The first change of a still stage shows at once.
    frame(Qt::red);
    EXPECT_EQ(compositor.composedCount(), composed + 1);
    EXPECT_EQ(centre(), QColor(Qt::red));
    // Three more before the next refresh: none is composed on its own.
    for (const QColor colour : {Qt::green, Qt::blue, Qt::yellow})
        frame(colour);
    EXPECT_EQ(compositor.composedCount(), composed + 1);
    // The refresh composes once, with the newest.
    sim.clock->advance(1.0 / 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(compositor.composedCount(), composed + 2);
    EXPECT_EQ(centre(), QColor(Qt::yellow));
    // Nothing new: the next refresh composes nothing and the timer stops.
    sim.clock->advance(1.0 / 60);
    QCoreApplication::processEvents();
    EXPECT_EQ(compositor.composedCount(), composed + 2);
    EXPECT_FALSE(stage.window->frameTimerRunning());
}

TEST(StageWindow, AWindowOffEveryScreenTakesTheAspectWithoutTheScreenLimit) {
    WindowFixture f;
    f.stage->show();
    QWidget* w = f.stage->window;
    w->move(40000, 40000);
    f.stage->aspect = QSizeF(4, 3);
    f.stage->applyAspect();
    EXPECT_EQ(w->geometry().size(), QSize(1280, 960));
}

TEST(StageWindow, AFrameSavedOnAScreenThatIsGoneComesBackIntoSight) {
    WindowFixture f;
    f.sim.defaults->standard()->set("VelantrixStage", "40000 40000 1024 576");
    f.make();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(f.stage->window->geometry().size(), QSize(1024, 576));
    EXPECT_NEAR(f.stage->window->geometry().center().x(), area.center().x(), 1);
    EXPECT_NEAR(f.stage->window->geometry().center().y(), area.center().y(), 1);
    // One still on a screen stays where it was.
    f.sim.defaults->standard()->set("VelantrixStage", "10 20 1024 576");
    f.make();
    EXPECT_EQ(f.stage->window->geometry(), QRect(10, 20, 1024, 576));
}

TEST(StageWindow, CloseRequestKeepsTheWindowOpen) {
    WindowFixture f;
    f.stage->show();
    int requests = 0;
    f.stage->onCloseRequest = [&] { ++requests; };
    f.stage->window->close();
    EXPECT_EQ(requests, 1);
    EXPECT_TRUE(f.stage->window->isVisible());
}

TEST(StageWindow, CoverAndNoteFollowParkingPictureAndVisibility) {
    WindowFixture f;
    f.stage->parked = true;
    f.stage->updateCover(); // hidden stage window: no cover
    EXPECT_FALSE(f.stage->coverShown());
    f.stage->parked = false;
    f.stage->show();
    EXPECT_TRUE(f.stage->noteShown()); // nothing on stage
    EXPECT_FALSE(f.stage->coverShown());
    const QRect content = f.stage->window->geometry();
    const QRect note = f.stage->note->geometry();
    EXPECT_EQ(note.height(), 26);
    EXPECT_EQ(note.bottom() + 1, content.bottom() + 1 - 16);
    EXPECT_NEAR(note.center().x(), content.center().x(), 1);
    f.stage->parked = true;
    f.stage->updateCover();
    EXPECT_TRUE(f.stage->coverShown());
    EXPECT_FALSE(f.stage->noteShown());
    EXPECT_EQ(f.stage->cover->geometry(), content);
    // The cover follows the stage window when it is moved or resized.
    f.stage->window->setGeometry(content.translated(40, 30).adjusted(0, 0, -160, -90));
    EXPECT_EQ(f.stage->cover->geometry(), f.stage->window->geometry());
    f.stage->window->setGeometry(content);
    f.stage->parked = false;
    f.stage->updateCover();
    EXPECT_TRUE(f.stage->noteShown());
    f.stage->view->setHasPicture(true);
    EXPECT_FALSE(f.stage->noteShown());
}

TEST(StageWindow, NoteFitsItsWholeLineOnAWideStage) {
    WindowFixture f;
    f.stage->show();
    ASSERT_TRUE(f.stage->noteShown());
    const ElidedLabel* label = f.stage->noteLabel;
    EXPECT_EQ(label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->width()), label->text());
}

TEST(StageWindow, NoteOnANarrowStageIs448Wide) {
    WindowFixture f;
    f.stage->window->resize(480, 270);
    f.stage->show();
    ASSERT_EQ(f.stage->window->geometry().width(), 480);
    EXPECT_EQ(f.stage->note->geometry().width(), 448);
}

} // namespace
} // namespace vx
