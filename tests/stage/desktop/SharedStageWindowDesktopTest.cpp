#include "platform/sim/SimPlatform.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11WindowSharing.h"
#include "stage/StageWindowController.h"

#include "support/DesktopKit.h"

#include <QWindow>
#include <cstdlib>
#include <gtest/gtest.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>

namespace vx {
namespace {

using namespace desktoptest;

// The stage window with the X11 sharing service, showing one plain colour and nothing moving.
struct SharedStage {
    explicit SharedStage(QColor colour) : platform(sim.platform()) {
        platform.windowSharing = std::make_shared<X11WindowSharing>();
        platform.windowList = x11.windowList;
        platform.ownPid = QCoreApplication::applicationPid();
        platform.clock = std::make_shared<SystemClock>();
        stage = std::make_unique<StageWindowController>(capture, platform);
        stage->window->resize(640, 360);
        stage->window->move(200, 200);
        stage->show();
        QImage card(1600, 900, QImage::Format_RGB32);
        card.fill(colour);
        capture->setContents(card);
        stage->view->setHasPicture(true);
        EXPECT_TRUE(waitUntil(
            [&] { return stage->window->windowHandle() && stage->window->windowHandle()->isExposed(); }));
        EXPECT_TRUE(waitUntil([&] { return !stage->view->compositor().needsFrame(); }));
        settle(500);
    }
    QString id() const { return QString::number(stage->window->winId()); }

    SimPlatform sim;
    X11Services x11 = makeX11Services();
    Platform platform;
    Layer::Ptr capture = Layer::make();
    std::unique_ptr<StageWindowController> stage;
};

// What a meeting application does when it starts sharing a window: on a connection of its own,
// redirect the window, name its pixmap and read it once, without waiting for a repaint.
QColor readOnceLikeAMeeting(std::uint32_t window, QPoint at) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    QColor colour;
    if (!xcb_connection_has_error(c)) {
        xcb_composite_redirect_window(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        const xcb_pixmap_t pixmap = xcb_generate_id(c);
        xcb_composite_name_window_pixmap(c, window, pixmap);
        xcb_get_image_reply_t* image =
            xcb_get_image_reply(c,
                                xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, std::int16_t(at.x()),
                                              std::int16_t(at.y()), 1, 1, ~0u),
                                nullptr);
        if (image && xcb_get_image_data_length(image) >= 4) {
            const std::uint8_t* bgrx = xcb_get_image_data(image);
            colour = QColor(bgrx[2], bgrx[1], bgrx[0]);
        }
        std::free(image);
    }
    xcb_disconnect(c);
    return colour;
}

TEST(SharedStageWindowDesktop, ACoveredStillStageIsReadableAtOnceByAnotherClient) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    const QColor source(40, 200, 90);
    SharedStage f(source);
    Xterm cover("Covering", {.geometry = "140x50+100+100", .colour = "#802020"});
    ASSERT_TRUE(cover.ok());
    settle(500);
    // No event is handled between the redirect and the read: nothing of ours can repaint.
    const QColor read = readOnceLikeAMeeting(std::uint32_t(f.stage->window->winId()), {320, 180});
    EXPECT_LT(std::abs(read.red() - source.red()) + std::abs(read.green() - source.green()) +
                  std::abs(read.blue() - source.blue()),
              12)
        << "read " << read.name().toStdString();
}

TEST(SharedStageWindowDesktop, ResizingKeepsTheStageAspect) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    SharedStage f(QColor(200, 200, 200));
    struct Case {
        QSizeF aspect;
        QSize asked;
    };
    for (const Case& c : {Case{{16, 9}, {900, 900}}, Case{{16, 9}, {1200, 400}}, Case{{4, 3}, {700, 700}}}) {
        f.stage->aspect = c.aspect;
        f.stage->applyAspect();
        settle(300);
        xdotool({"windowsize", "--sync", f.id(), QString::number(c.asked.width()),
                 QString::number(c.asked.height())});
        auto kept = [&] {
            const QSize s = f.stage->window->size();
            return s != c.asked &&
                   std::abs(s.width() * c.aspect.height() / c.aspect.width() - s.height()) <= 1.5;
        };
        EXPECT_TRUE(waitUntil(kept, 5000)) << c.asked.width() << "x" << c.asked.height() << " became "
                                           << f.stage->window->width() << "x" << f.stage->window->height();
    }
}

// The controls follow the stage forward, but a re-run never lifts them over another program the
// presenter has brought to the front since.
TEST(SharedStageWindowDesktop, ControlsAreNotLiftedOverAnotherProgram) {
    ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run inside scripts/desktop-session";
    SharedStage f(QColor(200, 200, 200));
    QWidget controls;
    controls.setWindowTitle("Velantrix Controls");
    controls.setGeometry(900, 150, 300, 300);
    controls.show();
    auto front = [&] {
        const auto list = f.x11.windowList->onScreenWindows();
        return list.empty() ? QString() : list.front().name.value_or(QString());
    };
    Xterm other("Other Program", {.geometry = "60x20+850+100"});
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(waitUntil([&] { return front() == "Other Program"; }));
    f.stage->orderPanelsAbove();
    settle(500);
    EXPECT_EQ(front(), "Other Program");

    // Brought forward, the stage takes the controls along.
    xdotool({"windowactivate", "--sync", f.id()});
    ASSERT_TRUE(waitUntil([&] { return front() != "Other Program"; }));
    EXPECT_TRUE(waitUntil([&] { return front() == "Velantrix Controls"; }, 5000)) << front().toStdString();
}

} // namespace
} // namespace vx
