#include "platform/sim/SimDesktop.h"
#include "stage/CaptureEngine.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vx;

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

// Forwards to the scripted desktop and keeps the last stream's handlers, so a test can hand the
// engine frames the desktop would never produce.
class RecordingCapture final : public ScreenCapture {
public:
    explicit RecordingCapture(std::shared_ptr<SimDesktop> d) : desktop(std::move(d)) {}
    QCoro::Task<ShareableContent> shareableContent(ContentQuery q) override {
        return desktop->shareableContent(q);
    }
    std::shared_ptr<CaptureStream> makeStream(ContentFilter f, StreamConfiguration c,
                                              StreamHandlers h) override {
        ++made;
        handlers = h;
        return desktop->makeStream(std::move(f), std::move(c), std::move(h));
    }
    std::shared_ptr<SimDesktop> desktop;
    StreamHandlers handlers;
    int made = 0;
};

struct Rig {
    std::shared_ptr<SimDesktop> desktop = std::make_shared<SimDesktop>();
    std::shared_ptr<RecordingCapture> capture = std::make_shared<RecordingCapture>(desktop);
    CaptureEngine engine{capture};
    RunningApplication app = desktop->addApplication("org.editor", "Editor");
    std::uint32_t first = desktop->addWindow(app, "One", QRectF(10, 10, 400, 300), Qt::red);
    std::uint32_t second = desktop->addWindow(app, "Two", QRectF(500, 10, 400, 300), Qt::blue);
    int firstFrames = 0;
    std::vector<QString> stops;

    Rig() {
        engine.onFirstFrame = [this] { ++firstFrames; };
        engine.onStop = [this](const CaptureError& e) { stops.push_back(e.description()); };
    }
    ContentFilter windowFilter(std::uint32_t n) { return ContentFilter::window(desktop->find(n)->info); }
    std::optional<QString> start(std::uint32_t n, QSizeF size = {800, 600}, std::optional<QRectF> crop = {}) {
        return run(engine.startCapture(windowFilter(n), size, crop));
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) {
            desktop->deliverFrames();
            pump();
        }
    }
    QColor shown() const {
        const QImage& img = engine.layer->contents();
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

TEST(CaptureEngine, EdgeCases) {
    struct Row {
        const char* name;
        std::function<void(Rig&)> body;
    };
    const std::vector<Row> rows = {
        {"retarget applies the size first; a refused filter keeps the old window at the new size",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             r.desktop->calls.clear();
             r.desktop->failNext(SimDesktop::Operation::Filter,
                                 CaptureError(CaptureError::Code::ContentUnavailable, "gone"));
             EXPECT_EQ(r.start(r.second, {1280, 720}), QString("gone"));
             ASSERT_GE(r.desktop->calls.size(), 2);
             EXPECT_TRUE(r.desktop->calls[0].startsWith("configure 1280x720"));
             EXPECT_TRUE(r.desktop->calls[1].startsWith("filter"));
             EXPECT_EQ(r.engine.frameSize, QSizeF(800, 600)); // kept on failure
             r.frames();
             EXPECT_EQ(r.shown(), QColor(Qt::red));
             EXPECT_EQ(r.capture->made, 1);
         }},
        {"three resizes during one update apply only the last after the first",
         [](Rig& r) {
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
             EXPECT_EQ(r.engine.frameSize, QSizeF(300, 300));
         }},
        {"a crop update on a stream started without a crop does nothing",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             r.desktop->calls.clear();
             r.engine.updateCrop(QRectF(0, 0, 10, 10));
             pump();
             EXPECT_TRUE(r.desktop->calls.isEmpty());
             EXPECT_FALSE(r.engine.crop());
         }},
        {"the countdown ignores frames dropped while frozen",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             int released = 0;
             r.engine.awaited = CaptureEngine::Awaited{2, [&] { ++released; }};
             r.engine.frozen = true;
             r.frames(3);
             EXPECT_EQ(released, 0);
             r.engine.frozen = false;
             r.frames(1);
             EXPECT_EQ(released, 0);
             r.frames(1);
             EXPECT_EQ(released, 1);
             r.frames(2);
             EXPECT_EQ(released, 1);
         }},
        {"a stop with error of a stopped or replaced stream is ignored",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             auto oldStopped = r.capture->handlers.stopped;
             run(r.engine.stopCapture());
             ASSERT_FALSE(r.start(r.second));
             oldStopped(CaptureError(CaptureError::Code::WindowClosed, "old"));
             pump();
             EXPECT_TRUE(r.stops.empty());
             EXPECT_TRUE(r.engine.isRunning());
         }},
        {"the first frame is announced again after a stop, not after a stop with error",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             r.frames();
             EXPECT_EQ(r.firstFrames, 1);
             run(r.engine.stopCapture());
             ASSERT_FALSE(r.start(r.first));
             r.frames();
             EXPECT_EQ(r.firstFrames, 2);
             r.desktop->removeWindow(r.first);
             pump();
             ASSERT_EQ(r.stops.size(), 1u);
             EXPECT_FALSE(r.engine.isRunning());
             EXPECT_TRUE(r.engine.layer->contents().isNull());
             ASSERT_FALSE(r.start(r.second));
             r.frames();
             EXPECT_EQ(r.firstFrames, 2);
         }},
        {"a sample without a picture changes nothing",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             r.frames();
             int released = 0;
             r.engine.awaited = CaptureEngine::Awaited{1, [&] { ++released; }};
             const QImage before = r.engine.latestFrame;
             r.capture->handlers.frame(CaptureFrame{});
             pump();
             EXPECT_EQ(released, 0);
             EXPECT_EQ(r.engine.latestFrame.cacheKey(), before.cacheKey());
         }},
        {"two starts from idle make one stream",
         [](Rig& r) {
             r.desktop->holdOperations(true);
             std::optional<QString> e1, e2;
             spawn(r.engine.startCapture(r.windowFilter(r.first), {800, 600}), "start");
             spawn(r.engine.startCapture(r.windowFilter(r.second), {800, 600}), "start");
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
         }},
        {"starts queued behind a running one each configure with their own crop",
         [](Rig& r) {
             r.desktop->holdOperations(true);
             spawn(r.engine.startCapture(r.windowFilter(r.first), {800, 600}), "start");
             spawn(r.engine.startCapture(r.windowFilter(r.second), {800, 600}, QRectF(0, 0, 100, 50)),
                   "cropped");
             spawn(r.engine.startCapture(r.windowFilter(r.first), {800, 600}), "uncropped");
             pump();
             r.desktop->holdOperations(false);
             for (int i = 0; i < 20; ++i) {
                 r.desktop->releaseOperations();
                 pump();
             }
             EXPECT_EQ(r.desktop->calls.filter("configure"),
                       (QStringList{"configure 800x600 crop 0,0 100x50", "configure 800x600"}));
             EXPECT_EQ(r.engine.crop(), std::nullopt);
         }},
        {"frames of a stopped stream never reach the picture",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             auto oldFrame = r.capture->handlers.frame;
             run(r.engine.stopCapture());
             ASSERT_FALSE(r.start(r.second));
             r.frames();
             QImage stale(8, 8, QImage::Format_RGB32);
             stale.fill(Qt::green);
             oldFrame(CaptureFrame{stale, 0});
             pump();
             EXPECT_EQ(r.shown(), QColor(Qt::blue));
         }},
        {"stop clears the picture and the countdown without running it",
         [](Rig& r) {
             ASSERT_FALSE(r.start(r.first));
             r.frames();
             bool ran = false;
             r.engine.awaited = CaptureEngine::Awaited{2, [&] { ran = true; }};
             run(r.engine.stopCapture());
             EXPECT_TRUE(r.engine.layer->contents().isNull());
             EXPECT_TRUE(r.engine.latestFrame.isNull());
             EXPECT_FALSE(r.engine.awaited);
             EXPECT_FALSE(ran);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        row.body(rig);
    }
}

TEST(CaptureEngine, ConfigurationFollowsTheSettings) {
    Rig r;
    r.engine.frameRate = 60;
    auto c = r.engine.makeConfiguration({1280, 720});
    EXPECT_EQ(c.width, 1280);
    EXPECT_EQ(c.height, 720);
    EXPECT_DOUBLE_EQ(c.minimumFrameInterval, 1.0 / 60);
    EXPECT_TRUE(c.scalesToFit);
    EXPECT_TRUE(c.showsCursor);
    EXPECT_FALSE(c.sourceRect);
    r.engine.frameRate = 0;
    EXPECT_DOUBLE_EQ(r.engine.makeConfiguration({2, 2}).minimumFrameInterval, 1.0);
}
