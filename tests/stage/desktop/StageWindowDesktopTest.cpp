#include "platform/sim/SimPlatform.h"
#include "stage/StageWindowController.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <QPainter>

namespace vx {
namespace {

// Lets the X server and the window manager catch up, up to `seconds`.
bool waitFor(const std::function<bool()>& ready, double seconds) {
    QElapsedTimer t;
    t.start();
    while (!ready()) {
        if (t.elapsed() > seconds * 1000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QImage testCard() {
    QImage img(1600, 900, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(img.rect(), QColor(30, 60, 120));
    p.fillRect(QRect(0, 0, 800, 450), QColor(220, 40, 40));
    p.fillRect(QRect(800, 450, 800, 450), QColor(40, 200, 90));
    p.setPen(Qt::white);
    p.setFont(QFont("DejaVu Sans", 80, QFont::Bold));
    p.drawText(img.rect(), Qt::AlignCenter, "STAGE");
    return img;
}

TEST(StageWindowDesktop, TheWindowShowsExactlyTheComposedPicture) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    SimPlatform sim;
    Platform platform = sim.platform();
    platform.clock = std::make_shared<SystemClock>(); // the arrival fade plays in real time
    auto capture = Layer::make();
    StageWindowController stage(capture, platform);
    stage.window->resize(960, 540);
    stage.show();
    capture->setContents(testCard());
    stage.view->setHasPicture(true);
    stage.view->setNameTagNow(QImage(), "Velantrix");
    ASSERT_TRUE(waitFor(
        [&] { return stage.window->windowHandle() && stage.window->windowHandle()->isExposed(); }, 10));
    ASSERT_TRUE(waitFor([&] { return !stage.view->compositor().needsFrame(); }, 5));
    // A few more turns so the server has the painted picture.
    waitFor([] { return false; }, 0.5);
    const QImage composed = stage.view->compositor().latest().convertToFormat(QImage::Format_RGB32);
    const QImage shot = stage.window->screen()
                            ->grabWindow(stage.window->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), composed.size());
    qint64 off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor a = shot.pixelColor(x, y), b = composed.pixelColor(x, y);
            off += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                       std::abs(a.blue() - b.blue()) >
                   12;
        }
    EXPECT_LT(off, shot.width() * shot.height() / 1000) << "pixels that differ: " << off;
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(220, 40, 40));
}

// Showing the stage orders it to the front but leaves the keyboard where the presenter has it.
TEST(StageWindowDesktop, ShowingTheStageDoesNotTakeTheKeyboard) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    SimPlatform sim;
    QWidget other;
    other.setWindowTitle("Meeting");
    other.resize(400, 300);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(waitFor([&] { return other.isActiveWindow(); }, 10));
    StageWindowController stage(Layer::make(), sim.platform());
    stage.show();
    ASSERT_TRUE(waitFor(
        [&] { return stage.window->windowHandle() && stage.window->windowHandle()->isExposed(); }, 10));
    waitFor([] { return false; }, 0.5);
    EXPECT_TRUE(other.isActiveWindow());
    EXPECT_FALSE(stage.window->isActiveWindow());
    // Brought forward on purpose, it does take the keyboard.
    stage.show();
    stage.window->activateWindow();
    EXPECT_TRUE(waitFor([&] { return stage.window->isActiveWindow(); }, 10));
}

// The announcement and the keycaps as the audience gets them: drawn into the shared window's
// own pixels, dark boxes with white text over the picture.
TEST(StageWindowDesktop, NameTagAndKeycapsShowOnTheSharedPicture) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    SimPlatform sim;
    Platform platform = sim.platform();
    platform.clock = std::make_shared<SystemClock>();
    auto capture = Layer::make();
    StageWindowController stage(capture, platform);
    stage.window->resize(960, 540);
    stage.show();
    QImage card(1600, 900, QImage::Format_RGB32);
    card.fill(QColor(200, 200, 200));
    capture->setContents(card);
    stage.view->setHasPicture(true);
    ASSERT_TRUE(waitFor(
        [&] { return stage.window->windowHandle() && stage.window->windowHandle()->isExposed(); }, 10));
    QImage icon(64, 64, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(240, 150, 30));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
    }
    stage.view->setNameTagNow(icon, "Text Editor");
    stage.view->showKeys(QStringLiteral("Ctrl+Shift+P"));
    waitFor([] { return false; }, 0.5); // the keycaps' fade-in is over, their 1.4 s are not
    const QImage shot = stage.window->screen()
                            ->grabWindow(stage.window->winId())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (const QString dir = qEnvironmentVariable("VX_SHOT_DIR"); !dir.isEmpty())
        shot.save(dir + "/stage-name-keys.png");
    ASSERT_EQ(shot.size(), QSize(960, 540));
    // Each box is dark at its middle and carries white text somewhere inside.
    auto look = [&](const QRectF& box) {
        const QRect r(int(box.x()), int(540 - box.bottom()), int(box.width()),
                      int(box.height())); // y down in the shot
        int dark = 0, light = 0;
        for (int y = r.top() + 3; y < r.bottom() - 3; ++y)
            for (int x = r.left() + 3; x < r.right() - 3; ++x) {
                const int v = qGray(shot.pixel(x, y));
                dark += v < 80;
                light += v > 200;
            }
        return std::pair{dark, light};
    };
    const auto [tagDark, tagLight] = look(stage.view->nameBox->frame());
    const auto [keysDark, keysLight] = look(stage.view->keysBox->frame());
    EXPECT_GT(tagDark, 200);
    EXPECT_GT(tagLight, 20);
    EXPECT_GT(keysDark, 200);
    EXPECT_GT(keysLight, 20);
    EXPECT_EQ(qGray(shot.pixel(20, 20)), qGray(QColor(200, 200, 200).rgb())); // the picture around them
    // The application's icon sits at the tag's leading end.
    const QRectF iconFrame = stage.view->nameIcon->frame().translated(stage.view->nameBox->frame().topLeft());
    const QColor iconMiddle = shot.pixelColor(int(iconFrame.center().x()), int(540 - iconFrame.center().y()));
    EXPECT_GT(iconMiddle.red(), 200);
    EXPECT_LT(iconMiddle.blue(), 80);
}

} // namespace
} // namespace vx
