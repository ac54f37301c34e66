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
