#include "core/AppModelFixture.h"

#include "stage/StageWindowController.h"

#include <QSignalSpy>

using namespace vx;
using namespace vx::test;

namespace {

// A started model whose stage window sits on the (offscreen) screen.
struct PreviewRig : ModelRig {
    PreviewRig() {
        model->start();
        pump();
        model->checkStageOutOfSight(false);
        model->previewControl().update();
    }
    QWidget& window() { return *model->stage()->window; }
    bool streaming() { return model->previewControl().preview().isRunning(); }
    quint64 stream() { return model->previewControl().preview().streamNumber(); }
};

TEST(AppModelPreview, NothingStreamsBeforeStart) {
    ModelRig rig;
    rig.model->previewViewShown(true);
    rig.model->setHasScreenAccess(false);
    rig.model->setHasScreenAccess(true);
    EXPECT_EQ(rig.model->previewControl().viewsShown(), 1);
    EXPECT_FALSE(rig.model->previewControl().preview().isRunning());
    rig.model->checkStageOutOfSight(true);
    EXPECT_FALSE(rig.model->stageOutOfSight()) << "no stage window yet";
}

TEST(AppModelPreview, StreamsOnlyWhileAViewIsShownAndAccessIsGranted) {
    PreviewRig rig;
    AppModel& m = *rig.model;
    // The control panel closed: nothing streams, whatever the access.
    for (bool access : {true, false, true}) {
        m.setHasScreenAccess(access);
        EXPECT_FALSE(rig.streaming()) << access;
    }
    m.previewViewShown(true);
    m.previewViewShown(true);
    EXPECT_EQ(m.previewControl().viewsShown(), 2);
    ASSERT_TRUE(rig.streaming());
    const quint64 stream = rig.stream();
    m.previewViewShown(false);
    EXPECT_TRUE(rig.streaming());
    EXPECT_EQ(rig.stream(), stream) << "one view still shows the same stream";
    m.previewViewShown(false);
    EXPECT_FALSE(rig.streaming());
    m.previewViewShown(false);
    EXPECT_EQ(m.previewControl().viewsShown(), 0);

    // Revoking screen recording stops a shown preview; granting it starts it again.
    m.previewViewShown(true);
    EXPECT_TRUE(rig.streaming());
    m.setHasScreenAccess(false);
    EXPECT_FALSE(rig.streaming());
    m.setHasScreenAccess(true);
    EXPECT_TRUE(rig.streaming());
}

TEST(AppModelPreview, ThePreviewLayerShowsTheStagePicture) {
    PreviewRig rig;
    AppModel& m = *rig.model;
    m.previewViewShown(true);
    rig.model->stage()->view->picture(); // what the stage window paints
    rig.sim.clock->advance(0.05);
    m.previewControl().preview().queue().drain();
    pump();
    const QImage& shown = m.previewLayer()->contents();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.width(), 800);
    EXPECT_EQ(m.previewControl().preview().window(), &rig.window());
}

TEST(AppModelPreview, OutOfSight) {
    struct Case {
        const char* what;
        std::function<void(QWidget&)> hide, restore;
        bool closing;
    };
    const Case cases[] = {
        {"off every screen", [](QWidget& w) { w.move(5000, 5000); }, [](QWidget& w) { w.move(20, 20); },
         false},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }, false},
        {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }, false},
        {"about to close", [](QWidget&) {}, [](QWidget&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreviewRig rig;
        AppModel& m = *rig.model;
        ASSERT_FALSE(m.stageOutOfSight());
        m.previewViewShown(true);
        const quint64 before = rig.stream();

        c.hide(rig.window());
        pump();
        m.checkStageOutOfSight(c.closing);
        EXPECT_TRUE(m.stageOutOfSight());
        EXPECT_EQ(rig.stream(), before) << "going out of sight leaves the preview running";

        c.restore(rig.window());
        pump();
        m.checkStageOutOfSight(false);
        EXPECT_FALSE(m.stageOutOfSight());
        EXPECT_TRUE(rig.streaming());
        EXPECT_EQ(rig.stream(), before + 1) << "back in sight: stopped and started again";
    }
}

TEST(AppModelPreview, ACheckThatFindsTheSameStateChangesNothing) {
    PreviewRig rig;
    AppModel& m = *rig.model;
    m.previewViewShown(true);
    const quint64 stream = rig.stream();
    QSignalSpy changes(&m, &AppModel::changed);
    m.checkStageOutOfSight(false);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(rig.stream(), stream);

    m.checkStageOutOfSight(true);
    m.checkStageOutOfSight(true);
    EXPECT_EQ(changes.count(), 1);
}

TEST(AppModelPreview, BackInSightWithoutAShownViewLeavesThePreviewStopped) {
    PreviewRig rig;
    AppModel& m = *rig.model;
    m.checkStageOutOfSight(true);
    m.checkStageOutOfSight(false);
    EXPECT_FALSE(m.stageOutOfSight());
    EXPECT_FALSE(rig.streaming());
}

TEST(AppModelPreview, AStoppedPreviewIsTriedAgainTwoSecondsLaterAsOftenAsItStops) {
    PreviewRig rig;
    AppModel& m = *rig.model;
    m.previewViewShown(true);
    for (int stop = 0; stop < 2; ++stop) {
        const quint64 stream = rig.stream();
        ASSERT_TRUE(rig.streaming());
        await(m.previewControl().preview().stopPreview()); // as the stream's stop with an error leaves it
        m.previewControl().streamStopped();
        rig.sim.clock->advance(1.9);
        pump();
        EXPECT_FALSE(rig.streaming()) << stop;
        rig.sim.clock->advance(0.1);
        pump();
        EXPECT_TRUE(rig.streaming()) << stop;
        EXPECT_GT(rig.stream(), stream) << stop;
    }
}

} // namespace
