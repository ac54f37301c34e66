#include "core/AppModelFixture.h"

#include "stage/overlays/PresenterOverlays.h"
#include "model/ShortcutStore.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"

#include <QSignalSpy>

using namespace vx;
using namespace vx::test;

namespace {

struct StartedRig : ModelRig {
    StartedRig() {
        model->start();
        pump();
    }
    StageView& view() { return *model->stage()->view; }
};

} // namespace

TEST(Start, ASecondStartWiresNothingAgain) {
    StartedRig rig;
    AppModel& m = *rig.model;
    StageWindowController* stage = m.stage();
    m.start();
    pump();
    EXPECT_EQ(m.stage(), stage);

    // One subscription: one change is applied once.
    const int applied = m.settingsApplier().applied();
    m.settings().setSpotlightRadius(0.31);
    pump();
    EXPECT_EQ(m.settingsApplier().applied(), applied + 1);

    // One observer: a resize of the stage window reconfigures the preview once, to its new size.
    m.previewViewShown(true);
    ASSERT_TRUE(m.previewControl().preview().isRunning());
    stage->window->resize(960, 540);
    pump();
    ASSERT_TRUE(m.previewControl().preview().configuration());
    EXPECT_EQ(m.previewControl().preview().configuration()->size, StagePreview::makeConfiguration(QSizeF(960, 540)).size);
}

TEST(Start, TheSampleModelIsNeverStarted) {
    ModelRig rig({"velantrix"}, AppModel::Kind::sample);
    AppModel& m = *rig.model;
    m.start();
    pump();
    EXPECT_FALSE(m.started());
    EXPECT_FALSE(m.stage());
    EXPECT_EQ(m.settingsApplier().applied(), 0);
    EXPECT_FALSE(m.mainTimer().timer());
}

TEST(Start, TheStageWindowOpensCoveredAndShapedBeforeAnySourceList) {
    ModelRig rig;
    rig.window(rig.editor, "Notes");
    AppModel& m = *rig.model;
    m.settings().setStageHidden(true);
    m.settings().setStageShape(StageSettings::StageShape::classic);

    // What the stage window looked like when the first source list arrived.
    struct Seen {
        bool shown = false, parked = false, covered = false;
        QSizeF aspect;
    };
    std::optional<Seen> seen;
    QObject::connect(&m, &AppModel::changed, [&] {
        if (seen || m.sources().isEmpty()) return;
        StageWindowController* stage = m.stage();
        seen = stage ? Seen{stage->window->isVisible(), stage->parked, stage->coverShown(), stage->aspect}
                     : Seen{};
    });
    m.start();
    pump();
    ASSERT_TRUE(seen) << "the first source list never arrived";
    EXPECT_TRUE(seen->shown);
    EXPECT_TRUE(seen->parked);
    EXPECT_TRUE(seen->covered);
    EXPECT_EQ(seen->aspect, QSizeF(4, 3));
}

TEST(Start, TheChangesOfOneTurnAreAppliedOnceAfterTheyAreStored) {
    struct Case {
        const char* what;
        std::function<void(StageSettings&)> change;
        int applies;
    };
    const Case cases[] = {
        {"one change", [](StageSettings& s) { s.setSpotlightRadius(0.3); }, 1},
        {"three changes in one turn: one apply",
         [](StageSettings& s) {
             s.setSpotlightRadius(0.1);
             s.setSpotlightRadius(0.2);
             s.setHaloOn(true);
         },
         1},
        {"the value it already had: nothing changed",
         [](StageSettings& s) { s.setSpotlightRadius(s.spotlightRadius()); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartedRig rig;
        AppModel& m = *rig.model;
        const int before = m.settingsApplier().applied();
        c.change(m.settings());
        EXPECT_EQ(m.settingsApplier().applied(), before) << "applied on a later turn of the main loop";
        pump();
        EXPECT_EQ(m.settingsApplier().applied(), before + c.applies);
        EXPECT_EQ(rig.view().settings().spotlightRadius, m.settings().spotlightRadius())
            << "the stored value reached the stage";
    }
}

TEST(Start, TheFirstApplyBringsEverySettingIn) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.settings().setBackdrop(StageSettings::Backdrop::white);
    m.settings().setFrameRate(60);
    m.start();
    EXPECT_EQ(m.stage()->view->settings().backdrop, QColor(Qt::white));
    EXPECT_EQ(m.engine().frameRate(), 60);
    EXPECT_TRUE(m.mainTimer().timer());
}

TEST(Start, TheMediaObjectsAndTheStageWindowReportToTheModel) {
    StartedRig rig;
    AppModel& m = *rig.model;
    StageView& view = rig.view();

    // The stage view's camera bubble.
    view.onCameraMoved(QPointF(0.2, 0.7));
    EXPECT_EQ(m.settings().cameraCorner(), StageSettings::Corner::custom);
    EXPECT_EQ(m.settings().cameraCustom(), QPointF(0.2, 0.7));
    view.onCameraResized(0.33);
    EXPECT_EQ(m.settings().cameraSize(), 0.33);
    view.onCameraZoomed(1.5);
    EXPECT_EQ(m.settings().cameraZoom(), 1.5);

    // The camera's picture shape.
    m.camera().onAspect(4.0 / 3);
    EXPECT_EQ(view.cameraVideoAspect(), 4.0 / 3);

    // The first frame of a capture shows the picture. A window closed on stage comes off it without
    // a word; a capture the system stops clears the stage and says why.
    const auto w = rig.window(rig.editor, "Doc");
    rig.reload();
    await(m.show(rig.source(w)));
    rig.sim.desktop->deliverFrames();
    pump();
    EXPECT_TRUE(view.hasPicture());
    rig.sim.desktop->removeWindow(w);
    pump(20);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.errorMessage());
    await(m.show(StageSource::fromDisplay(CaptureDisplay{1, QRectF(0, 0, 1920, 1080), 1.0, {}}, 0)));
    rig.sim.desktop->deliverFrames();
    pump();
    EXPECT_TRUE(view.hasPicture());
    rig.sim.desktop->removeDisplay(1);
    pump();
    EXPECT_FALSE(m.current());
    ASSERT_TRUE(m.errorMessage());
    EXPECT_TRUE(m.errorMessage()->startsWith("Capture stopped: "));

    // Closing the stage window takes everything off stage and leaves it open.
    await(m.show(rig.source(rig.window(rig.editor, "Other"))));
    m.setFollowing(true);
    m.stage()->window->close();
    pump(20);
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.following());
    EXPECT_TRUE(m.stage()->window->isVisible());
}

TEST(Start, TheModelGoneLeavesTheCallbacksHarmless) {
    auto rig = std::make_unique<StartedRig>();
    CaptureEngine* engine = &rig->model->engine();
    auto onStop = engine->onStop;
    auto onFirstFrame = engine->onFirstFrame;
    auto cameraMoved = rig->view().onCameraMoved;
    rig->model.reset();
    onStop(CaptureError(CaptureError::Code::Failed, "gone"));
    onFirstFrame();
    cameraMoved(QPointF(0.5, 0.5));
}

// The model goes while its start still waits for the desktop: what it started finds it gone and
// touches nothing of it (clean under AddressSanitizer).
TEST(Start, AModelDestroyedInTheMiddleOfItsStartLeavesNothingBehind) {
    ModelRig rig;
    const auto w = rig.window(rig.editor, "Doc");
    rig.sim.desktop->holdOperations(true);
    rig.model->start();
    pump();
    spawn(rig.model->show(rig.source(w)), "show");
    pump();
    rig.model.reset();
    rig.sim.desktop->releaseOperations();
    pump(20);
    rig.sim.clock->advance(1.0);
    pump(20);
}

// The daily check-in starts with the model, and only for a build with a check-in address.
TEST(Start, StartsTheUsageReporter) {
    for (const QString& endpoint : {QString("https://checkin.velantrix.test/v1"), QString()}) {
        SimPlatform sim;
        Services services = Services::make(sim.platform());
        services.telemetry =
            std::make_shared<Telemetry>(sim.platform(), Telemetry::Config{.endpoint = endpoint});
        AppModel model(sim.platform(), services, {"velantrix"}, sim.defaults->standard());
        model.start();
        pump();
        EXPECT_EQ(sim.http->requests.size(), endpoint.isEmpty() ? 0u : 1u) << endpoint.toStdString();
    }
}
