#include "platform/sim/SimPlatform.h"
#include "stage/StageWindowController.h"

#include <QElapsedTimer>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>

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
    ASSERT_TRUE(waitFor([&] { return stage.window->windowHandle() && stage.window->windowHandle()->isExposed(); }, 10));
    ASSERT_TRUE(waitFor([&] { return !stage.view->compositor().needsFrame(); }, 5));
    // A few more turns so the server has the painted picture.
    waitFor([] { return false; }, 0.5);
    const QImage composed = stage.view->compositor().latest().convertToFormat(QImage::Format_RGB32);
    const QImage shot = stage.window->screen()->grabWindow(stage.window->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), composed.size());
    qint64 off = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor a = shot.pixelColor(x, y), b = composed.pixelColor(x, y);
            off += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 12;
        }
    EXPECT_LT(off, shot.width() * shot.height() / 1000) << "pixels that differ: " << off;
    EXPECT_EQ(shot.pixelColor(100, 100), QColor(220, 40, 40));
}

} // namespace
} // namespace vx
