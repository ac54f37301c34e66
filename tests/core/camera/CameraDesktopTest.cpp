// The camera bubble on the real stage window: the scripted camera shows a still picture thirty
// times a second, the real models analyse it, and the presenter uses the mouse on the bubble.
#include "core/AppModel.h"
#include "base/DefaultsSuites.h"
#include "model/StageSettings.h"
#include "platform/desktop/LinuxPlatform.h"
#include "platform/sim/SimCamera.h"
#include "stage/StageWindowController.h"

#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

QImage astronaut() {
    return QImage(qEnvironmentVariable("VX_SOURCE_DIR") + "/tests/fixtures/camera/astronaut.jpg")
        .scaled(1280, 720)
        .convertToFormat(QImage::Format_RGB32);
}

int difference(QColor a, QColor b) {
    return std::max(
        {std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// The mean colour of a small square.
QColor mean(const QImage& image, QPoint centre, int radius = 3) {
    int r = 0, g = 0, b = 0, n = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x) {
            const QColor c = image.pixelColor(x, y);
            r += c.red(), g += c.green(), b += c.blue(), ++n;
        }
    return QColor(r / n, g / n, b / n);
}

// Whether the bubble drawn at `bubble` has its white border at the top.
bool whiteRim(const QImage& shot, const QRect& bubble) {
    const int border = std::max(2, int(0.016 * bubble.height()));
    const QColor rim = shot.pixelColor(bubble.center().x(), bubble.top() + border / 2);
    return std::min({rim.red(), rim.green(), rim.blue()}) > 200;
}

// A started model on the test desktop whose one camera is the scripted one.
struct CameraDesktop {
    std::shared_ptr<SimCamera> camera = std::make_shared<SimCamera>();
    Platform platform = [this] {
        Platform p = makeLinuxPlatform();
        p.defaults = std::make_shared<MemoryDefaultsSuites>(kStandardSuite);
        camera->setDevices({{"sim-camera", "Test camera"}}, "sim-camera");
        p.camera = camera;
        return p;
    }();
    AppModel model;
    QImage frame = astronaut();
    QTimer feeder;

    CameraDesktop()
        : model(platform, Services::make(platform), {"velantrix"}, [this] {
              auto defaults = platform.defaults->standard();
              defaults->set("stageCovered", false); // the presenter's own view shows the stage
              return defaults;
          }()) {
        model.start();
        QObject::connect(&feeder, &QTimer::timeout, [this] { camera->feed(frame, platform.clock->now()); });
        feeder.start(33);
    }
    StageSettings& settings() { return model.settings(); }
    StageWindow& window() { return *model.stage()->window; }
    StageView& view() { return *model.stage()->view; }

    // The window as the X server shows it, also saved beside the build to look at.
    QImage shot(const QString& name) {
        settle(400);
        const QImage image =
            window().screen()->grabWindow(window().winId()).toImage().convertToFormat(QImage::Format_RGB32);
        image.save(qEnvironmentVariable("VX_BINARY_DIR") + "/camera-" + name + ".png");
        return image;
    }
    // A view point (y up) in the window's pixels and on the screen.
    QPoint inWindow(QPointF p) { return QPoint(int(p.x()), int(window().height() - p.y())); }
    QPoint onScreen(QPointF p) { return window().mapToGlobal(inWindow(p)); }
    QRect bubble() {
        const QRectF r = view().camera().cameraFrame();
        return QRect(inWindow(QPointF(r.left(), r.bottom())), r.size().toSize());
    }
};

} // namespace

TEST(CameraOnStage, TheBubbleShowsTheCameraAndFollowsTheMouse) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    CameraDesktop rig;
    ASSERT_TRUE(
        waitUntil([&] { return rig.window().windowHandle() && rig.window().windowHandle()->isExposed(); }));
    const QImage before = rig.shot("off");
    // The framing stays in the middle, so the bubble's pixels are known.
    rig.settings().setCameraCentre(false);

    rig.settings().setCameraOn(true);
    ASSERT_TRUE(waitUntil([&] {
        return rig.view().cameraPreview() && !rig.model.camera().previewLayer->contents().isNull();
    })) << rig.model.errorMessage().value_or("no message").toStdString();
    EXPECT_FALSE(rig.model.errorMessage());
    const QImage on = rig.shot("bubble");
    const QRect bubble = rig.bubble();
    ASSERT_TRUE(QRect(QPoint(), on.size()).contains(bubble)) << "bubble off the window";
    // The middle of the bubble is the middle of the camera picture (mirrored, which the middle
    // does not show); the white border runs round it; beside it the stage is as it was.
    EXPECT_LT(difference(mean(on, bubble.center()), mean(rig.frame, QPoint(640, 360), 6)), 40);
    EXPECT_TRUE(whiteRim(on, bubble)) << "no white border";
    const QPoint beside(bubble.left() - 40, bubble.center().y());
    EXPECT_EQ(on.pixelColor(beside), before.pixelColor(beside));

    // Dragged to the middle of the stage.
    const QPoint from = rig.onScreen(rig.view().camera().cameraFrame().center());
    const QPoint to = rig.window().mapToGlobal(rig.window().rect().center());
    pointerTo(from);
    xdotool({"mousedown", "1"});
    for (int i = 1; i <= 8; ++i) {
        pointerTo(from + (to - from) * i / 8);
        settle(30);
    }
    xdotool({"mouseup", "1"});
    ASSERT_TRUE(waitUntil([&] { return rig.settings().cameraCorner() == StageSettings::Corner::custom; }));
    EXPECT_NEAR(rig.settings().cameraCustom().x(), 0.5, 0.02);
    EXPECT_NEAR(rig.settings().cameraCustom().y(), 0.5, 0.02);
    const QImage dragged = rig.shot("dragged");
    const QRect moved = rig.bubble();
    EXPECT_LE((moved.center() - rig.window().rect().center()).manhattanLength(), 4);
    EXPECT_TRUE(whiteRim(dragged, moved)) << "no bubble in the middle";
    EXPECT_LT(difference(mean(dragged, bubble.center()), mean(before, bubble.center())), 20) << "left behind";

    // The wheel sizes the bubble; with Alt it zooms the picture.
    xdotool({"click", "4"});
    ASSERT_TRUE(waitUntil([&] { return rig.settings().cameraSize() > 0.28 + 1e-9; }));
    EXPECT_NEAR(rig.settings().cameraSize(), 0.30, 1e-9);
    EXPECT_EQ(rig.settings().cameraZoom(), 1.0);
    xdotool({"keydown", "alt"});
    xdotool({"click", "4"});
    xdotool({"keyup", "alt"});
    ASSERT_TRUE(waitUntil([&] { return rig.settings().cameraZoom() > 1; }));
    EXPECT_NEAR(rig.settings().cameraZoom(), 1.04, 1e-9);
    EXPECT_NEAR(rig.settings().cameraSize(), 0.30, 1e-9);
    EXPECT_NEAR(rig.view().camera().cameraFrame().height(), 0.30 * rig.window().height(), 1e-6);

    // Just me: the camera fills the stage and the mouse no longer moves it.
    rig.settings().setSoloOn(true);
    ASSERT_TRUE(waitUntil([&] { return rig.view().camera().cameraFrame() == rig.view().bounds(); }));
    const QImage solo = rig.shot("solo");
    // The mirrored picture fills the window, zoomed by 1.04 and framed on the face.
    const QRectF video = rig.view().cameraPreview()->frame(); // y up, in the whole stage
    const QImage expected =
        rig.frame.mirrored(true, false)
            .scaled(video.size().toSize())
            .copy(QRect(QPoint(int(-video.x()), int(video.bottom() - solo.height())), solo.size()));
    for (const QPointF f : {QPointF(0.5, 0.5), QPointF(0.3, 0.3), QPointF(0.8, 0.2), QPointF(0.25, 0.75)}) {
        const QPoint at(int(f.x() * solo.width()), int(f.y() * solo.height()));
        EXPECT_LT(difference(mean(solo, at), mean(expected, at)), 30) << f.x() << "," << f.y();
    }
    xdotool({"mousedown", "1"});
    pointerTo(to + QPoint(100, 60));
    settle(100);
    xdotool({"mouseup", "1"});
    xdotool({"click", "4"});
    settle(300);
    EXPECT_NEAR(rig.settings().cameraCustom().x(), 0.5, 0.02);
    EXPECT_NEAR(rig.settings().cameraSize(), 0.30, 1e-9);
}

TEST(CameraOnStage, TheBlurredBackgroundComesFromTheModels) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    CameraDesktop rig;
    rig.settings().setCameraBackground(StageSettings::CameraBackground::blur);
    rig.settings().setCameraOn(true);
    rig.settings().setSoloOn(true);
    ASSERT_TRUE(waitUntil([&] {
        return rig.view().cameraPreview() == rig.model.camera().processedLayer &&
               !rig.model.camera().processedLayer->contents().isNull();
    })) << rig.model.errorMessage().value_or("no message").toStdString();
    const QImage solo = rig.shot("blur");
    // The flag's stripes at the left are smoothed away; the face stays sharp. In the mirrored picture
    // the flag is on the right.
    auto sharpest = [](const QImage& image, QRect area) {
        int most = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                most = std::max(most, std::abs(qGray(image.pixel(x, y)) - qGray(image.pixel(x + 1, y))));
        return most;
    };
    const QSize size = solo.size();
    const QRect flag(size.width() * 92 / 100, size.height() / 10, size.width() * 6 / 100, size.height() / 2);
    const QImage plain = rig.frame.mirrored(true, false).scaled(size);
    EXPECT_LT(sharpest(solo, flag), sharpest(plain, flag) / 2);
    const QPoint face(size.width() * 56 / 100, size.height() * 33 / 100);
    EXPECT_LT(difference(mean(solo, face), mean(plain, face)), 12);

    // The presenter turns away: no face to be seen for seconds, and the room stays blurred.
    QImage away = rig.frame;
    {
        QPainter p(&away);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 50, 35));
        const QSize frame = away.size();
        p.drawEllipse(QPoint(frame.width() * 44 / 100, frame.height() * 33 / 100), frame.width() / 12,
                      frame.height() / 5);
    }
    rig.frame = away;
    settle(2500);
    const QImage turned = rig.shot("blur-turned-away");
    EXPECT_LT(sharpest(turned, flag), sharpest(plain, flag) / 2);
}
