#include "platform/CaptureFailure.h"
#include "base/OffMain.h"
#include "base/SerialQueue.h"
#include "platform/sim/SimDesktop.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vx;

namespace {
// Two applications side by side and a third covering part of both.
struct Desk {
    SimDesktop desk;
    RunningApplication red = desk.addApplication("org.example.Red", "Red");
    RunningApplication blue = desk.addApplication("org.example.Blue", "Blue");
    std::uint32_t redWindow = desk.addWindow(red, "Red one", QRectF(0, 0, 960, 1080), Qt::red);
    std::uint32_t blueWindow = desk.addWindow(blue, "Blue one", QRectF(960, 0, 960, 1080), Qt::blue);
    std::uint32_t ownWindow =
        desk.addWindow(desk.ownApplication(), "Stage", QRectF(800, 400, 320, 200), Qt::green);

    ShareableContent content() { return QCoro::waitFor(desk.shareableContent(ContentQuery{})); }
    CaptureWindow captureWindow(std::uint32_t number) {
        for (const auto& w : content().windows)
            if (w.windowID == number) return w;
        ADD_FAILURE() << "no window " << number;
        return {};
    }
    // Starts a stream and returns the first frame it delivers.
    QImage frameOf(const ContentFilter& filter, StreamConfiguration config = {}) {
        QImage frame;
        auto stream = desk.makeStream(filter, config, {[&](const CaptureFrame& f) { frame = f.image; }, {}});
        QCoro::waitFor(stream->startCapture());
        desk.deliverFrames();
        QCoro::waitFor(stream->stopCapture());
        return frame;
    }
};

bool containsColour(const QImage& image, QColor colour) {
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4)
            if (image.pixelColor(x, y) == colour) return true;
    return false;
}
} // namespace

TEST(SimDesktop, ListsContentAndWindowsFrontToBack) {
    Desk d;
    d.desk.setOnScreen(d.redWindow, false);
    const ShareableContent all = QCoro::waitFor(d.desk.shareableContent(ContentQuery{true, false}));
    const ShareableContent onScreen = d.content();
    EXPECT_EQ(all.windows.size(), 3u);
    ASSERT_EQ(onScreen.windows.size(), 2u);
    EXPECT_EQ(onScreen.windows[0].windowID, d.ownWindow);
    ASSERT_EQ(onScreen.displays.size(), 1u);
    // The program itself is among the applications, so a model can find its own entry.
    const auto& apps = onScreen.applications;
    EXPECT_TRUE(std::any_of(apps.begin(), apps.end(), [&](auto& a) { return a.pid == d.desk.ownPid(); }));

    const auto list = d.desk.onScreenWindows();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].number, d.blueWindow);
    EXPECT_EQ(list[1].ownerName, "Blue");
    const auto above = d.desk.windowsAbove(d.blueWindow);
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].number, d.ownWindow);
    EXPECT_FALSE(d.desk.window(12345));
    EXPECT_EQ(d.desk.frontWindow(d.blue.pid, 200, 150), d.blueWindow);
    EXPECT_FALSE(d.desk.frontWindow(d.blue.pid, 960, 150)); // strictly larger only
}

TEST(SimDesktop, DisplayFramesLeaveOutApplicationsAndThisProgram) {
    Desk d;
    const CaptureDisplay display = d.content().displays.front();
    const QImage plain = d.frameOf(ContentFilter::display(display, {}));
    EXPECT_TRUE(containsColour(plain, Qt::red));
    EXPECT_FALSE(containsColour(plain, Qt::green)) << "the stage never shows itself";
    const QImage withoutRed = d.frameOf(ContentFilter::display(display, {d.red}));
    EXPECT_FALSE(containsColour(withoutRed, Qt::red));
    EXPECT_TRUE(containsColour(withoutRed, Qt::blue));
}

TEST(SimDesktop, WindowAndIncludeOnlyFrames) {
    Desk d;
    // A covered window still shows its own colour.
    const QImage red = d.frameOf(ContentFilter::window(d.captureWindow(d.redWindow)), {640, 720});
    EXPECT_EQ(red.size(), QSize(640, 720));
    EXPECT_EQ(red.pixelColor(320, 360), QColor(Qt::red));
    // Include-only with a crop: exactly that rectangle.
    StreamConfiguration crop;
    crop.width = 200, crop.height = 100, crop.sourceRect = QRectF(900, 0, 200, 100);
    const QImage both = d.frameOf(
        ContentFilter::displayIncluding(d.content().displays.front(), {d.captureWindow(d.blueWindow)}), crop);
    EXPECT_EQ(both.size(), QSize(200, 100));
    EXPECT_EQ(both.pixelColor(10, 50), QColor(32, 32, 32)); // red is not included
    EXPECT_EQ(both.pixelColor(150, 50), QColor(Qt::blue));
}

TEST(SimDesktop, StreamsLogOperationsFailOnRequestAndStopWithErrors) {
    Desk d;
    std::optional<CaptureError> stopped;
    const CaptureWindow red = d.captureWindow(d.redWindow), blue = d.captureWindow(d.blueWindow);
    d.desk.calls.clear();
    auto stream =
        d.desk.makeStream(ContentFilter::window(red), {}, {{}, [&](const CaptureError& e) { stopped = e; }});
    QCoro::waitFor(stream->startCapture());
    StreamConfiguration small{1280, 720};
    QCoro::waitFor(stream->updateConfiguration(small));
    d.desk.failNext(SimDesktop::Operation::Filter, CaptureError(CaptureError::Code::Failed, "refused"));
    const auto refused = captureFailure(stream->updateContentFilter(ContentFilter::window(blue)));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->description(), "refused");
    EXPECT_EQ(d.desk.calls.join(" | ").toStdString(),
              "start window 0x400001 | configure 1280x720 | filter window 0x400002");

    d.desk.removeWindow(d.blueWindow);
    EXPECT_FALSE(stopped) << "only streams of the removed window stop";
    d.desk.removeWindow(d.redWindow);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->code(), CaptureError::Code::WindowClosed);
    EXPECT_EQ(d.desk.deliverFrames(), 0);
    EXPECT_EQ(captureFailure(stream->updateConfiguration(small))->code(), CaptureError::Code::StreamStopped);
}

TEST(SimDesktop, HeldOperationsWaitUntilReleased) {
    Desk d;
    d.desk.holdOperations(true);
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await d.desk.shareableContent(ContentQuery{});
        done = true;
    };
    auto task = run();
    EXPECT_EQ(d.desk.heldOperations(), 1u);
    EXPECT_FALSE(done);
    d.desk.releaseOperations();
    QCoro::waitFor(task);
    EXPECT_TRUE(done);
}

TEST(SimDesktop, WorkspaceReportsActivationTitlesAndLaunches) {
    Desk d;
    QSignalSpy activated(&d.desk, &Workspace::applicationActivated);
    QSignalSpy titles(&d.desk, &Workspace::windowTitleChanged);
    QSignalSpy launched(&d.desk, &Workspace::applicationDidLaunch);
    d.desk.activate(d.redWindow);
    d.desk.activate(d.redWindow); // same application: no second activation
    d.desk.activate(d.blueWindow);
    ASSERT_EQ(activated.size(), 2);
    EXPECT_EQ(activated[1][0].value<RunningApplication>().pid, d.blue.pid);
    EXPECT_EQ(d.desk.frontmostApplication()->pid, d.blue.pid);
    EXPECT_EQ(d.desk.onScreenWindows().front().number, d.blueWindow);
    d.desk.setTitle(d.redWindow, "Renamed");
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(titles[0][1].toString(), "Renamed");
    d.desk.launch(d.desk.addApplication("org.example.New", "New"));
    EXPECT_EQ(launched.size(), 1);
}

TEST(OffMain, ReturnsResultsAndExceptionsOnTheMainThread) {
    auto queue = makeThreadQueue("offmain-test");
    auto post = [&](std::function<void()> job) { queue->post(std::move(job)); };
    auto run = [&]() -> QCoro::Task<int> {
        auto where = offMain(post, [] { return QThread::currentThread(); });
        const auto worker = co_await where;
        EXPECT_NE(worker, QThread::currentThread());
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        try {
            auto failing =
                offMain(post, []() -> int { throw CaptureError(CaptureError::Code::Failed, "boom"); });
            co_await failing;
        } catch (const CaptureError& e) {
            co_return e.description() == "boom" ? 7 : 0;
        }
        co_return 0;
    };
    EXPECT_EQ(QCoro::waitFor(run()), 7);
}
