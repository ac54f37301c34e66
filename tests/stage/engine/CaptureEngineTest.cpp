#include "platform/sim/SimDesktop.h"
#include "stage/CaptureEngine.h"
#include "base/TraceLog.h"
#include "support/RecordingCapture.h"

#include <QCoreApplication>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace vx;
using vx::test::RecordingCapture;

namespace {

void pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Runs a task to completion on the event loop; returns the error text it threw, if any.
std::optional<QString> run(QCoro::Task<> task) {
    std::optional<QString> error;
    bool done = false;
    spawn(
        [](QCoro::Task<> t, std::optional<QString>* e, bool* d) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (const CaptureError& x) {
                *e = x.description();
            }
            *d = true;
        }(std::move(task), &error, &done),
        "test");
    for (int i = 0; i < 100 && !done; ++i)
        pump();
    EXPECT_TRUE(done);
    return error;
}

// A start as a plain task; its answer goes to `start`.
QCoro::Task<> keep(QCoro::Task<CaptureStart> task, CaptureStart* start) {
    *start = co_await std::move(task);
}
QCoro::Task<> drop(QCoro::Task<CaptureStart> task) {
    co_await std::move(task);
}

// What became of a start once a frame of its content has shown; none while it waits.
struct Watched {
    std::optional<StartOutcome> outcome;
};
std::shared_ptr<Watched> awaitAnswer(CaptureStart start) {
    auto watched = std::make_shared<Watched>();
    spawn(
        [](CaptureStart s, std::shared_ptr<Watched> w) -> QCoro::Task<> {
            w->outcome = co_await s.shown();
        }(start, watched),
        "watch");
    return watched;
}

struct Rig {
    std::shared_ptr<SimDesktop> desktop = std::make_shared<SimDesktop>();
    std::shared_ptr<RecordingCapture> capture = std::make_shared<RecordingCapture>(desktop);
    CaptureEngine engine{capture};
    RunningApplication app = desktop->addApplication("org.editor", "Editor");
    std::uint32_t first = desktop->addWindow(app, "One", QRectF(10, 10, 400, 300), Qt::red);
    std::uint32_t second = desktop->addWindow(app, "Two", QRectF(500, 10, 400, 300), Qt::blue);
    int firstFrames = 0;
    std::vector<QString> stops;
    CaptureStart lastStart; // the answer of the latest start()

    Rig() {
        engine.onFirstFrame = [this] { ++firstFrames; };
        engine.onStop = [this](const CaptureError& e) { stops.push_back(e.description()); };
    }
    ContentFilter windowFilter(std::uint32_t n) { return ContentFilter::window(desktop->find(n)->info); }
    std::optional<QString> start(std::uint32_t n, QSizeF size = {800, 600}, std::optional<QRectF> crop = {}) {
        return run(keep(engine.startCapture(windowFilter(n), size, crop), &lastStart));
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            desktop->deliverFrames();
            pump();
        }
    }
    // Shows the first window, then retargets the stream to the second; the retarget's answer, which
    // no frame of the second has reached yet.
    std::shared_ptr<Watched> switchToSecond() {
        EXPECT_FALSE(start(first));
        frames();
        EXPECT_FALSE(start(second));
        return awaitAnswer(lastStart);
    }
    // Shows the first window, then retargets to the second until its configuration is applied: the
    // filter waits. The retarget's answer, once it has one.
    std::shared_ptr<CaptureStart> retargetUpToTheFilter(QSizeF size = {800, 600}) {
        EXPECT_FALSE(start(first));
        frames();
        desktop->holdOperations(true);
        auto retarget = std::make_shared<CaptureStart>();
        spawn(
            [](QCoro::Task<CaptureStart> task, std::shared_ptr<CaptureStart> answer) -> QCoro::Task<> {
                *answer = co_await std::move(task);
            }(engine.startCapture(windowFilter(second), size), retarget),
            "retarget");
        pump();
        desktop->releaseOperations(true);
        pump();
        EXPECT_EQ(desktop->heldOperations(), 1u);
        return retarget;
    }
    // Shows the first window, then the second after a stop; the first stream's handlers.
    StreamHandlers replaceFirstBySecond() {
        EXPECT_FALSE(start(first));
        StreamHandlers old = capture->handlers;
        run(engine.stopCapture());
        EXPECT_FALSE(start(second));
        return old;
    }
    QColor shown() const {
        const QImage& img = engine.layer()->contents();
        return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

} // namespace

TEST(CaptureSize, Table) {
    struct Case {
        QSizeF points;
        double scale;
        QSizeF pixels;
    };
    for (const Case& c :
         {Case{{1, 1}, 1, {2, 2}}, Case{{1440, 900}, 2, {2560, 1600}}, Case{{1920, 1080}, 2, {2560, 1440}},
          Case{{1000.5, 501}, 1, {1000, 502}}, Case{{1081, 1079}, 1, {1082, 1080}},
          // Extremely thin: the short side never drops below 2.
          Case{{20000, 1}, 1, {2560, 2}}}) {
        EXPECT_EQ(captureSize(c.points, c.scale), c.pixels) << c.points.width() << "x" << c.points.height();
    }
}

TEST(CaptureEngine, RetargetAppliesTheSizeFirstAndARefusedFilterKeepsTheOldWindow) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    const auto firstAnswer = awaitAnswer(r.lastStart);
    r.desktop->calls.clear();
    r.desktop->failNext(SimDesktop::Operation::Filter,
                        CaptureError(CaptureError::Code::ContentUnavailable, "gone"));
    EXPECT_EQ(r.start(r.second, {1280, 720}), QString("gone"));
    ASSERT_GE(r.desktop->calls.size(), 2);
    EXPECT_TRUE(r.desktop->calls[0].startsWith("configure 1280x720"));
    EXPECT_TRUE(r.desktop->calls[1].startsWith("filter"));
    EXPECT_EQ(r.engine.frameSize(), QSizeF(800, 600)); // kept on failure
    r.frames();
    EXPECT_EQ(r.shown(), QColor(Qt::red));
    EXPECT_EQ(r.capture->made, 1);
    // The start that was waiting for its frame still gets it.
    EXPECT_EQ(firstAnswer->outcome, StartOutcome::shown);
}

TEST(CaptureEngine, AStartThatFailsHandsTheAnswerBackToWhatItWouldHaveReplaced) {
    // A waits for its frame; B and C are asked one after the other while it waits.
    struct Case {
        bool bFails, cFails;
    };
    for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(QString("B %1, C %2")
                         .arg(c.bFails ? "fails" : "applies", c.cFails ? "fails" : "applies")
                         .toStdString());
        Rig r;
        ASSERT_FALSE(r.start(r.first));
        const auto a = awaitAnswer(r.lastStart);
        r.desktop->holdOperations(true);
        CaptureStart b, c2;
        spawn(keep(r.engine.startCapture(r.windowFilter(r.second), {800, 600}), &b), "B");
        spawn(keep(r.engine.startCapture(r.windowFilter(r.first), {640, 480}), &c2), "C");
        pump();
        const auto refuse = [&] {
            r.desktop->failNext(SimDesktop::Operation::Filter,
                                CaptureError(CaptureError::Code::ContentUnavailable, "refused"));
        };
        if (c.bFails) refuse();
        r.desktop->releaseOperations();
        r.desktop->holdOperations(true);
        pump();
        ASSERT_EQ(r.desktop->heldOperations(), 1u) << "C is on its way";
        const auto bAnswer = c.bFails ? nullptr : awaitAnswer(b);
        // While a newer start is on its way no older picture ends the wait.
        r.frames(2);
        EXPECT_NE(a->outcome, StartOutcome::shown);
        if (bAnswer) EXPECT_FALSE(bAnswer->outcome);
        if (c.cFails) refuse();
        r.desktop->holdOperations(false);
        for (int i = 0; i < 4; ++i) {
            r.desktop->releaseOperations();
            pump();
        }
        const auto cAnswer = c.cFails ? nullptr : awaitAnswer(c2);
        r.frames(2);
        EXPECT_EQ(a->outcome, c.bFails && c.cFails ? StartOutcome::shown : StartOutcome::superseded);
        if (bAnswer)
            EXPECT_EQ(bAnswer->outcome, c.cFails ? StartOutcome::shown : StartOutcome::superseded);
        if (cAnswer) EXPECT_EQ(cAnswer->outcome, StartOutcome::shown);
    }
}

TEST(CaptureEngine, ResizesDuringOneUpdateApplyOnlyTheLast) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    r.desktop->calls.clear();
    r.desktop->holdOperations(true);
    spawn(r.engine.resize({100, 100}), "resize");
    spawn(r.engine.resize({200, 200}), "resize");
    spawn(r.engine.resize({300, 300}), "resize");
    pump();
    r.desktop->holdOperations(false);
    r.desktop->releaseOperations();
    for (int i = 0; i < 20; ++i)
        pump();
    EXPECT_EQ(r.desktop->calls, (QStringList{"configure 100x100", "configure 300x300"}));
    EXPECT_EQ(r.engine.frameSize(), QSizeF(300, 300));
}

TEST(CaptureEngine, ACropUpdateOnAStreamStartedWithoutACropDoesNothing) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    r.desktop->calls.clear();
    r.engine.updateCrop(QRectF(0, 0, 10, 10));
    pump();
    EXPECT_TRUE(r.desktop->calls.isEmpty());
    EXPECT_FALSE(r.engine.crop());
}

TEST(CaptureEngine, ThePictureStaysHeldUntilTheLastReasonIsReleasedAndTheStartIgnoresItsFrames) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    r.frames();
    const qint64 before = r.engine.latestFrame().cacheKey();
    r.engine.hold(HoldReason::presenter);
    r.engine.hold(HoldReason::guard);
    ASSERT_FALSE(r.start(r.second));
    const auto released = awaitAnswer(r.lastStart);
    r.frames(2);
    r.desktop->calls.clear();
    r.engine.release(HoldReason::presenter);
    EXPECT_TRUE(r.engine.held()) << "the guard still holds it";
    r.frames(2);
    EXPECT_FALSE(released->outcome);
    EXPECT_EQ(r.engine.latestFrame().cacheKey(), before);
    r.engine.release(HoldReason::guard);
    EXPECT_FALSE(r.engine.held());
    pump();
    // A still source sends nothing by itself: asked again, it hands on what it shows now.
    EXPECT_EQ(r.desktop->calls, QStringList{"configure 800x600"});
    r.frames(1);
    EXPECT_EQ(released->outcome, StartOutcome::shown);
    EXPECT_EQ(r.shown(), QColor(Qt::blue));
}

TEST(CaptureEngine, AStopWithErrorOfAStoppedOrReplacedStreamIsIgnored) {
    Rig r;
    r.replaceFirstBySecond().stopped(CaptureError(CaptureError::Code::WindowClosed, "old"));
    pump();
    EXPECT_TRUE(r.stops.empty());
    EXPECT_TRUE(r.engine.isRunning());
}

TEST(CaptureEngine, TheFirstFrameIsAnnouncedAgainAfterAStopOrAStreamThatEnded) {
    Rig r;
    bool pictureAtStop = false;
    r.engine.onStop = [&](const CaptureError&) { pictureAtStop = !r.engine.layer()->contents().isNull(); };
    ASSERT_FALSE(r.start(r.first));
    r.frames();
    EXPECT_EQ(r.firstFrames, 1);
    run(r.engine.stopCapture());
    ASSERT_FALSE(r.start(r.first));
    r.frames();
    EXPECT_EQ(r.firstFrames, 2);
    r.desktop->removeWindow(r.first);
    pump();
    EXPECT_TRUE(pictureAtStop) << "the listener can still hold the last picture";
    EXPECT_FALSE(r.engine.isRunning());
    EXPECT_TRUE(r.engine.layer()->contents().isNull());
    ASSERT_FALSE(r.start(r.second));
    r.frames();
    EXPECT_EQ(r.firstFrames, 3);
}

TEST(CaptureEngine, ASampleWithoutAPictureChangesNothing) {
    Rig r;
    const auto released = r.switchToSecond();
    const QImage before = r.engine.latestFrame();
    r.capture->handlers.frame(CaptureFrame{QImage(), 0, 1});
    pump();
    EXPECT_FALSE(released->outcome);
    EXPECT_EQ(r.engine.latestFrame().cacheKey(), before.cacheKey());
}

TEST(CaptureEngine, TwoStartsFromIdleMakeOneStream) {
    Rig r;
    r.desktop->holdOperations(true);
    std::optional<QString> e1, e2;
    spawn(drop(r.engine.startCapture(r.windowFilter(r.first), {800, 600})), "start");
    spawn(drop(r.engine.startCapture(r.windowFilter(r.second), {800, 600})), "start");
    pump();
    r.desktop->holdOperations(false);
    r.desktop->releaseOperations();
    for (int i = 0; i < 20; ++i) {
        r.desktop->releaseOperations();
        pump();
    }
    EXPECT_EQ(r.capture->made, 1);
    r.frames();
    EXPECT_EQ(r.shown(), QColor(Qt::blue)); // the later request wins
}

TEST(CaptureEngine, StartsQueuedBehindARunningOneEachConfigureWithTheirOwnCrop) {
    Rig r;
    r.desktop->holdOperations(true);
    spawn(drop(r.engine.startCapture(r.windowFilter(r.first), {800, 600})), "start");
    spawn(drop(r.engine.startCapture(r.windowFilter(r.second), {800, 600}, QRectF(0, 0, 100, 50))), "cropped");
    spawn(drop(r.engine.startCapture(r.windowFilter(r.first), {800, 600})), "uncropped");
    pump();
    r.desktop->holdOperations(false);
    for (int i = 0; i < 20; ++i) {
        r.desktop->releaseOperations();
        pump();
    }
    EXPECT_EQ(r.desktop->calls.filter("configure"),
              (QStringList{"configure 800x600 crop 0,0 100x50", "configure 800x600"}));
    EXPECT_EQ(r.engine.crop(), std::nullopt);
}

TEST(CaptureEngine, FramesOfAStoppedStreamNeverReachThePicture) {
    Rig r;
    const auto oldFrame = r.replaceFirstBySecond().frame;
    r.frames();
    QImage stale(8, 8, QImage::Format_RGB32);
    stale.fill(Qt::green);
    oldFrame(CaptureFrame{stale, 0});
    pump();
    EXPECT_EQ(r.shown(), QColor(Qt::blue));
}

TEST(CaptureEngine, AStopOrTheStreamsEndClearsThePictureAndSupersedesTheStart) {
    for (const bool ended : {false, true}) {
        SCOPED_TRACE(ended ? "the stream ended" : "stopped");
        Rig r;
        const auto answer = r.switchToSecond();
        if (ended)
            r.desktop->removeWindow(r.second);
        else
            run(r.engine.stopCapture());
        pump();
        EXPECT_TRUE(r.engine.layer()->contents().isNull());
        EXPECT_TRUE(r.engine.latestFrame().isNull());
        EXPECT_FALSE(r.engine.held());
        EXPECT_EQ(answer->outcome, StartOutcome::superseded);
    }
}

TEST(CaptureEngine, OverlappingStartsEachGetTheirOwnAnswerAndOnlyTheNewestCountsItsFrames) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    r.frames();
    r.desktop->holdOperations(true);
    CaptureStart earlier, newer;
    spawn(keep(r.engine.startCapture(r.windowFilter(r.second), {800, 600}), &earlier), "earlier");
    spawn(keep(r.engine.startCapture(r.windowFilter(r.first), {800, 600}), &newer), "newer");
    pump();
    // The earlier start applies its content; the newer one is still on its way.
    r.desktop->releaseOperations();
    r.desktop->holdOperations(true);
    pump();
    ASSERT_EQ(r.desktop->heldOperations(), 1u);
    ASSERT_EQ(r.engine.filter(), r.windowFilter(r.second));
    const auto earlierAnswer = awaitAnswer(earlier);
    r.frames(2);
    // The newer start's configuration may already shape them: the picture stays as it was.
    EXPECT_EQ(r.shown(), QColor(Qt::red));
    EXPECT_FALSE(earlierAnswer->outcome) << "its frames are not the newest picture";
    r.desktop->holdOperations(false);
    for (int i = 0; i < 4; ++i) {
        r.desktop->releaseOperations();
        pump();
    }
    ASSERT_EQ(r.engine.filter(), r.windowFilter(r.first));
    EXPECT_EQ(earlierAnswer->outcome, StartOutcome::superseded);
    const auto newerAnswer = awaitAnswer(newer);
    r.frames(1);
    EXPECT_EQ(newerAnswer->outcome, StartOutcome::shown);
    EXPECT_EQ(r.shown(), QColor(Qt::red));
}

// A frame as the stream hands it on, of one colour and showing its content number `content`.
CaptureFrame frameOf(QColor color, int content) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(color);
    return CaptureFrame{image, 0, content};
}

TEST(CaptureEngine, TheFirstFrameOfTheNewContentAnswersTheStartWhateverBecameOfTheFramesBefore) {
    Rig r;
    const auto answer = r.switchToSecond();
    // A frame of the first window still on its way neither answers for the second nor shows.
    const qint64 before = r.engine.layer()->contents().cacheKey();
    r.capture->handlers.frame(frameOf(Qt::yellow, 0));
    pump();
    EXPECT_EQ(r.engine.layer()->contents().cacheKey(), before);
    EXPECT_FALSE(answer->outcome);
    // The frames owed after the retarget arrive as one: the hand-over kept only the newest.
    r.desktop->deliverFrames();
    r.desktop->deliverFrames();
    pump();
    EXPECT_EQ(answer->outcome, StartOutcome::shown);
    EXPECT_EQ(r.shown(), QColor(Qt::blue));
}

TEST(CaptureEngine, AFrameOfTheNewContentShownBeforeTheRetargetReturnedAnswersItAtOnce) {
    Rig r;
    const auto start = r.retargetUpToTheFilter();
    r.capture->handlers.frame(frameOf(Qt::blue, 1));
    pump();
    r.desktop->holdOperations(false);
    r.desktop->releaseOperations();
    pump();
    ASSERT_EQ(r.engine.filter(), r.windowFilter(r.second));
    EXPECT_EQ(awaitAnswer(*start)->outcome, StartOutcome::shown);
}

// Once a retarget has begun, its configuration may already shape the frames of the content it
// replaces: the picture keeps what it shows until the new content arrives, and takes the old
// content again only when the new filter is refused.
TEST(CaptureEngine, FramesOfTheReplacedContentStopShowingOnceARetargetBegins) {
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the filter is refused" : "the filter applies");
        Rig r;
        r.retargetUpToTheFilter({1280, 720});
        const qint64 before = r.engine.layer()->contents().cacheKey();
        // The old window, already in the new shape.
        r.capture->handlers.frame(frameOf(Qt::yellow, 0));
        pump();
        EXPECT_EQ(r.engine.layer()->contents().cacheKey(), before);
        if (refused)
            r.desktop->failNext(SimDesktop::Operation::Filter,
                                CaptureError(CaptureError::Code::ContentUnavailable, "refused"));
        r.desktop->holdOperations(false);
        r.desktop->releaseOperations();
        pump();
        if (refused) {
            EXPECT_EQ(r.shown(), QColor(Qt::yellow)) << "the stream's latest frame of the old window";
        } else {
            r.capture->handlers.frame(frameOf(Qt::yellow, 0));
            pump();
            EXPECT_EQ(r.engine.layer()->contents().cacheKey(), before)
                << "a frame of the old window after the retarget";
        }
        r.frames();
        EXPECT_EQ(r.shown(), QColor(refused ? Qt::red : Qt::blue));
    }
}

namespace {
std::atomic<int> liveFrames{0};

// A frame whose pixels count themselves while any copy of it is alive.
QImage countedFrame(QColor color) {
    auto* pixels = new uchar[64 * 64 * 4];
    ++liveFrames;
    QImage image(
        pixels, 64, 64, QImage::Format_RGB32,
        [](void* p) {
            delete[] static_cast<uchar*>(p);
            --liveFrames;
        },
        pixels);
    image.fill(color);
    return image;
}
} // namespace

TEST(CaptureEngine, FramesArrivingWhileTheMainThreadIsBusyDoNotQueue) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    const auto released = awaitAnswer(r.lastStart);
    // The capture thread delivers 60 frames while the main thread does nothing but wait.
    int mostAlive = 0;
    std::thread capture([&, deliver = r.capture->handlers.frame] {
        for (int i = 0; i < 60; ++i) {
            deliver(CaptureFrame{countedFrame(i == 59 ? Qt::green : Qt::gray), double(i)});
            mostAlive = std::max(mostAlive, liveFrames.load());
        }
    });
    capture.join();
    EXPECT_LE(mostAlive, 2);
    pump();
    EXPECT_EQ(r.shown(), QColor(Qt::green)); // the newest
    EXPECT_EQ(released->outcome, StartOutcome::shown);
    EXPECT_EQ(r.firstFrames, 1);
    EXPECT_EQ(liveFrames, 1); // the one on stage
    run(r.engine.stopCapture());
    EXPECT_EQ(liveFrames, 0);
}

TEST(CaptureEngine, DestroyedInTheMiddleOfAStartNothingTouchesIt) {
    Rig r;
    auto engine = std::make_unique<CaptureEngine>(r.capture);
    r.desktop->holdOperations(true);
    int finished = 0;
    auto watch = [&](QCoro::Task<> task) {
        spawn(
            [](QCoro::Task<> t, int* done) -> QCoro::Task<> {
                co_await std::move(t);
                ++*done;
            }(std::move(task), &finished),
            "watched");
    };
    watch(drop(engine->startCapture(r.windowFilter(r.first), {800, 600})));  // waits for the service
    watch(drop(engine->startCapture(r.windowFilter(r.second), {800, 600}))); // waits for the first
    watch(engine->stopCapture());                                            // waits for both
    pump();
    engine.reset();
    r.desktop->holdOperations(false);
    for (int i = 0; i < 20; ++i) {
        r.desktop->releaseOperations();
        pump();
    }
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(r.desktop->deliverFrames(), 0); // the stream started for nobody has gone too
}

TEST(CaptureEngine, IgnoredFailuresAreLogged) {
    Rig r;
    ASSERT_FALSE(r.start(r.first));
    LogCapture log;
    const CaptureError refused(CaptureError::Code::Failed, "refused");
    r.desktop->failNext(SimDesktop::Operation::Configuration, refused);
    EXPECT_FALSE(run(r.engine.reconfigure()));
    r.desktop->failNext(SimDesktop::Operation::Configuration, refused);
    r.engine.showCursor(false);
    pump();
    EXPECT_EQ(log.lines, (QStringList{"Velantrix: reconfiguring the capture failed: refused",
                                      "Velantrix: updating the cursor or crop failed: refused"}));
}

TEST(CaptureEngine, ConfigurationFollowsTheSettings) {
    Rig r;
    r.engine.setFrameRate(60);
    auto c = r.engine.makeConfiguration({1280, 720});
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_DOUBLE_EQ(c.minimumFrameInterval, 1.0 / 60);
    EXPECT_TRUE(c.scalesToFit);
    EXPECT_TRUE(c.showsCursor);
    EXPECT_FALSE(c.sourceRect);
    r.engine.setFrameRate(0);
    EXPECT_DOUBLE_EQ(r.engine.makeConfiguration({2, 2}).minimumFrameInterval, 1.0);
}
