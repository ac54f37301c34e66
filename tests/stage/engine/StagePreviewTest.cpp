#include "base/Clock.h"
#include "base/TraceLog.h"
#include "stage/StagePreview.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace vx;

namespace {

void pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The preview's operations finish without waiting.
void run(QCoro::Task<> task) {
    spawn(std::move(task), "preview");
}

QImage picture(QColor colour, QSize size = {1280, 720}) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A preview of a stage window whose picture the test paints, on a stepped clock and a queue that
// scales only when drained.
struct PreviewRig {
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    Layer::Ptr layer = Layer::make();
    StagePreview preview{layer, clock, std::make_unique<ManualQueue>("velantrix.preview")};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QImage stage = picture(Qt::red);
    int stops = 0;

    PreviewRig() {
        window->resize(1280, 720);
        preview.onStop = [this] { ++stops; };
    }
    PreviewTarget target() {
        return {window.get(), [this] { return stage; }};
    }
    void start() { run(preview.startPreview(target())); }
    ManualQueue& queue() { return static_cast<ManualQueue&>(preview.queue()); }
    // Scales what is queued and lets the results reach the layer.
    void deliver() {
        queue().drain();
        pump();
    }
    QColor shown() const {
        const QImage& img = layer->contents();
        return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

TEST(StagePreview, ConfigurationIsEightHundredWideWithAnEvenHeight) {
    const struct {
        QSizeF content;
        int height;
    } cases[] = {{{1280, 720}, 450}, {{1280, 800}, 500}, {{1000, 333}, 266}, {{0, 600}, 450}, {{1000, 0}, 0}};
    for (const auto& c : cases) {
        const PreviewConfiguration config = StagePreview::makeConfiguration(c.content);
        EXPECT_EQ(config.size, QSize(800, c.height)) << c.content.width() << "x" << c.content.height();
        EXPECT_DOUBLE_EQ(config.minimumFrameInterval, 1.0 / 20);
        EXPECT_EQ(config.queueDepth, 3);
    }
}

TEST(StagePreview, ShowsTheStagePictureScaledToThePreviewSize) {
    PreviewRig rig;
    rig.start();
    ASSERT_TRUE(rig.preview.isRunning());
    EXPECT_TRUE(rig.layer->contents().isNull()) << "scaling happens on the queue";
    rig.deliver();
    EXPECT_EQ(rig.layer->contents().size(), QSize(800, 450));
    EXPECT_EQ(rig.shown(), QColor(Qt::red));
    EXPECT_NE(rig.layer->contents().cacheKey(), rig.stage.cacheKey())
        << "a scaled copy, not the stage's own picture";
}

TEST(StagePreview, StartingTwiceRunsOneStream) {
    PreviewRig rig;
    rig.start();
    const quint64 first = rig.preview.streamNumber();
    rig.start();
    EXPECT_EQ(rig.preview.streamNumber(), first);
    EXPECT_EQ(rig.queue().pending(), 1u);
}

TEST(StagePreview, SamplesAtMostTwentyTimesASecondAndOnlyNewPictures) {
    PreviewRig rig;
    rig.start();
    rig.deliver();
    rig.clock->advance(0.05);
    EXPECT_EQ(rig.queue().pending(), 0u) << "an unchanged picture is not scaled again";

    rig.stage = picture(Qt::blue);
    rig.clock->advance(0.04);
    EXPECT_EQ(rig.queue().pending(), 0u);
    rig.clock->advance(0.01);
    EXPECT_EQ(rig.queue().pending(), 1u);
    rig.deliver();
    EXPECT_EQ(rig.shown(), QColor(Qt::blue));
}

TEST(StagePreview, ASlowQueueHoldsAtMostThreePictures) {
    PreviewRig rig;
    rig.start();
    for (QColor c : {Qt::green, Qt::blue, Qt::yellow, Qt::cyan}) {
        rig.stage = picture(c);
        rig.clock->advance(0.05);
    }
    EXPECT_EQ(rig.queue().pending(), 3u);
    rig.deliver();
    // Room again: the picture on stage now is the next one scaled.
    rig.clock->advance(0.05);
    rig.deliver();
    EXPECT_EQ(rig.shown(), QColor(Qt::cyan));
}

TEST(StagePreview, StoppingKeepsTheLastPictureAndDropsPicturesInFlight) {
    PreviewRig rig;
    rig.start();
    rig.deliver();
    rig.stage = picture(Qt::blue);
    rig.clock->advance(0.05);
    ASSERT_EQ(rig.queue().pending(), 1u);

    run(rig.preview.stopPreview());
    EXPECT_FALSE(rig.preview.isRunning());
    rig.deliver();
    EXPECT_EQ(rig.shown(), QColor(Qt::red)) << "the blue picture belonged to the stopped stream";
    rig.clock->advance(1);
    EXPECT_EQ(rig.queue().pending(), 0u) << "no sampling after the stop";
    run(rig.preview.stopPreview()); // stopping a stopped preview is harmless
    EXPECT_EQ(rig.stops, 0);
}

TEST(StagePreview, APictureOfAReplacedStreamIsNotShown) {
    PreviewRig rig;
    rig.start();
    rig.stage = picture(Qt::blue);
    rig.clock->advance(0.05); // red and blue in flight for the first stream
    run(rig.preview.stopPreview());
    rig.stage = picture(Qt::green);
    rig.start();
    rig.deliver();
    EXPECT_EQ(rig.shown(), QColor(Qt::green));
    EXPECT_EQ(rig.preview.streamNumber(), 2u);
}

TEST(StagePreview, AStageWindowThatGoesAwayEmptiesThePreviewAndReportsTheStop) {
    PreviewRig rig;
    rig.start();
    rig.deliver();
    rig.window.reset();
    rig.clock->advance(0.05);
    EXPECT_FALSE(rig.preview.isRunning());
    EXPECT_TRUE(rig.layer->contents().isNull());
    EXPECT_EQ(rig.stops, 1);
    rig.clock->advance(1);
    EXPECT_EQ(rig.stops, 1);
}

TEST(StagePreview, StartingWithoutAWindowOrAPicture) {
    {
        // A stage window that no longer exists: idle, silent, the layer untouched.
        PreviewRig rig;
        rig.layer->setContents(picture(Qt::white, {8, 8}));
        LogCapture log;
        run(rig.preview.startPreview({nullptr, [&rig] { return rig.stage; }}));
        EXPECT_FALSE(rig.preview.isRunning());
        EXPECT_TRUE(log.lines.isEmpty());
        EXPECT_FALSE(rig.layer->contents().isNull());
    }
    {
        // A window without a picture: logged, emptied, idle; a later start with a picture works.
        PreviewRig rig;
        rig.layer->setContents(picture(Qt::white, {8, 8}));
        LogCapture log;
        run(rig.preview.startPreview({rig.window.get(), {}}));
        EXPECT_FALSE(rig.preview.isRunning());
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_TRUE(log.lines[0].startsWith("Velantrix: preview failed: ")) << log.lines[0].toStdString();
        EXPECT_TRUE(rig.layer->contents().isNull());
        rig.start();
        EXPECT_TRUE(rig.preview.isRunning());
    }
}

TEST(StagePreview, AResizedStageWindowGetsItsNewAspect) {
    PreviewRig rig;
    rig.start();
    rig.deliver();
    rig.window->resize(1280, 800);
    rig.stage = picture(Qt::red, {1280, 800});
    rig.preview.reconfigure();
    EXPECT_EQ(rig.preview.configuration()->size, QSize(800, 500));
    rig.clock->advance(0.05);
    rig.deliver();
    EXPECT_EQ(rig.layer->contents().size(), QSize(800, 500));
}

// The view's copy is made with the preview's picture, at the size the view shows it.
TEST(StagePreview, MakesTheCopyAViewShowsWhereItScales) {
    const struct {
        const char* name;
        QSize shownPixels;
        QSize copy; // empty: none
    } cases[] = {
        {"no view has said", {}, {}},
        {"a smaller view, another aspect", {360, 300}, {360, 202}},
        {"a view as large as the preview", {800, 450}, {}},
        {"a larger view", {1600, 900}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PreviewRig rig;
        rig.layer->setShownPixels(c.shownPixels);
        rig.start();
        rig.deliver();
        ASSERT_EQ(rig.layer->contents().size(), QSize(800, 450));
        EXPECT_EQ(rig.layer->shownCopy().isNull(), c.copy.isEmpty());
        if (!c.copy.isEmpty()) EXPECT_EQ(rig.layer->shownCopy().size(), c.copy);
        if (!c.copy.isEmpty())
            EXPECT_EQ(rig.layer->shownCopy().pixelColor(c.copy.width() / 2, c.copy.height() / 2), QColor(Qt::red));
    }
    // Contents set without a copy have none.
    PreviewRig rig;
    rig.layer->setShownPixels({360, 300});
    rig.start();
    rig.deliver();
    rig.layer->setContents(picture(Qt::blue, {800, 450}));
    EXPECT_TRUE(rig.layer->shownCopy().isNull());
}

TEST(StagePreview, ScalesOnAThreadOfItsOwn) {
    auto clock = std::make_shared<SteppedClock>();
    Layer::Ptr layer = Layer::make();
    StagePreview preview(layer, clock, makeThreadQueue("velantrix.preview"));
    QWidget window;
    window.resize(1280, 800);
    const QImage stage = picture(Qt::magenta, {1280, 800});
    run(preview.startPreview({&window, [&] { return stage; }}));
    preview.queue().drain();
    for (int i = 0; i < 50 && layer->contents().isNull(); ++i)
        pump();
    EXPECT_EQ(layer->contents().size(), QSize(800, 500));
    EXPECT_EQ(layer->contents().pixelColor(400, 250), QColor(Qt::magenta));
}

} // namespace
