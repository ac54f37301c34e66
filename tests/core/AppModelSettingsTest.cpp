#include "core/StagedRig.h"

#include "base/Defaults.h"
#include "platform/sim/SimCamera.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"

using namespace vx;
using namespace vx::test;

TEST(ApplySettings, BeforeTheStageExistsOnlyTheStoredValueChanges) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.settings().setKeysOn(true);
    m.settings().setFrameRate(60);
    m.applySettings();
    EXPECT_EQ(rig.sim.keyTap->startCount(), 0);
    EXPECT_EQ(m.engine().frameRate(), 30);

    StageView view(m.engine().layer(), rig.sim.clock, rig.sim.reduceMotion);
    m.attachStageView(&view);
    m.settings().setSpotlightRadius(0.3);
    m.settings().setBackdrop(StageSettings::Backdrop::white);
    m.settings().setTransition(StageSettings::Transition::cube);
    m.applySettings();
    EXPECT_TRUE(rig.sim.keyTap->isRunning());
    EXPECT_EQ(m.engine().frameRate(), 60);
    EXPECT_EQ(view.settings().spotlightRadius, 0.3);
    EXPECT_EQ(view.settings().backdrop, QColor(Qt::white));
    EXPECT_EQ(view.settings().transition, StageSettings::Transition::cube);
    m.attachStageView(nullptr);
}

namespace {
// A staged model whose machine has two cameras, the first the default; frames arrive from the test.
struct CameraModelRig : StagedRig {
    CameraModelRig() {
        sim.camera->setDevices({{"cam-a", "Front camera"}, {"cam-b", "Desk camera"}}, "cam-a");
        // As start() wires them.
        AppModel* m = model.get();
        m->camera().onAspect = [m](double aspect) { m->cameraAspectChanged(aspect); };
        m->camera().onError = [m](const CameraError& e) { m->cameraControl().failed(e.description()); };
    }
    AppModel& m() { return *model; }
    void turnOn(const QString& device = {}) {
        m().settings().setCameraDeviceID(device);
        m().settings().setCameraOn(true);
        m().applySettings();
        settleCamera();
    }
};
} // namespace

TEST(ApplySettings, ACameraThatCannotStartTurnsItselfOffAndSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(SimCamera&)> script;
        QString message;
    } cases[] = {
        {"no camera", [](SimCamera& c) { c.setDevices({}, {}); }, "No camera found."},
        {"not allowed",
         [](SimCamera& c) {
             c.failNextOpen({CameraFailure::Code::denied, "Permission denied"});
         },
         CameraError(CameraError::Kind::denied).description()},
        {"busy",
         [](SimCamera& c) {
             c.failNextOpen({CameraFailure::Code::busy, "Device or resource busy"});
         },
         "The camera is in use by another app. Close it there, then turn the camera on again."},
        // The session cannot take the camera: an error, not a camera that runs without a picture.
        {"input refused", [](SimCamera& c) { c.setRefusesInputs(true); },
         "Couldn't use that camera. Try again, or choose another camera."},
    };
    for (const Case& c : cases) {
        for (const bool remember : {true, false}) {
            for (const bool solo : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (remember ? " remembered" : "") + (solo ? " just me" : ""));
                CameraModelRig rig;
                AppModel& m = rig.m();
                c.script(*rig.sim.camera);
                m.settings().setRememberSetup(remember);
                if (solo) {
                    m.toggleSolo();
                    m.applySettings();
                    rig.settleCamera();
                } else {
                    rig.turnOn();
                }
                EXPECT_FALSE(m.settings().cameraOn());
                EXPECT_FALSE(m.settings().soloOn()) << "just me stays lit without a camera";
                EXPECT_FALSE(m.cameraControl().running());
                EXPECT_EQ(m.errorMessage(), c.message);
                EXPECT_FALSE(rig.view.cameraPreview());
                // The setup saved when the switch went on is saved again without the camera, so
                // the next start offers no camera that never ran.
                EXPECT_EQ(rig.sim.defaults->standard()->dataValue("lastSetup").has_value(), remember);
                m.loadLastSetup();
                EXPECT_FALSE(m.lastSetup());
            }
        }
    }
}

TEST(ApplySettings, TheRunningCameraShowsItsPictureInTheBubble) {
    CameraModelRig rig;
    AppModel& m = rig.m();
    rig.sim.camera->setFrameSize("cam-b", {640, 480});
    // A stored camera that is gone falls back to the default one.
    rig.turnOn("cam-gone");
    ASSERT_TRUE(m.settings().cameraOn());
    EXPECT_FALSE(m.errorMessage());
    EXPECT_EQ(rig.view.cameraPreview(), m.camera().previewLayer);
    EXPECT_FALSE(rig.view.camera().cameraShadowLayer()->isHidden());
    EXPECT_EQ(m.cameras().size(), 2);
    rig.sim.camera->feed(SimCamera::pattern({1280, 720}, 1), rig.sim.clock->now());
    rig.settleCamera();
    EXPECT_EQ(m.camera().previewLayer->contents().size(), QSize(1280, 720));

    // Another camera while it runs: set up again, and its picture shape reaches the bubble.
    m.settings().setCameraDeviceID("cam-b");
    m.applySettings();
    rig.settleCamera();
    EXPECT_EQ(m.cameraControl().deviceInUse(), "cam-b");
    EXPECT_TRUE(rig.sim.camera->log().contains("add cam-b"));
    EXPECT_DOUBLE_EQ(rig.view.cameraVideoAspect(), 4.0 / 3);
}

TEST(ApplySettings, ANewCameraDeviceWhileTheCameraIsOffIsOnlyStored) {
    CameraModelRig rig;
    AppModel& m = rig.m();
    m.settings().setCameraDeviceID("cam-b");
    m.applySettings();
    rig.settleCamera();
    EXPECT_FALSE(m.errorMessage());
    EXPECT_TRUE(rig.sim.camera->log().isEmpty());
}

TEST(ApplySettings, TurningTheCameraOffEndsJustMe) {
    CameraModelRig rig;
    AppModel& m = rig.m();
    rig.turnOn();
    ASSERT_EQ(rig.view.cameraPreview(), m.camera().previewLayer);
    m.settings().setSoloOn(true);
    m.settings().setCameraOn(false);
    m.applySettings();
    EXPECT_FALSE(m.settings().soloOn());
    EXPECT_FALSE(rig.view.cameraPreview());
    EXPECT_TRUE(rig.view.camera().cameraShadowLayer()->isHidden());
    EXPECT_FALSE(m.cameraControl().running());
}

TEST(ApplySettings, ACameraThatVanishesTurnsItselfOffAndSaysWhy) {
    CameraModelRig rig;
    AppModel& m = rig.m();
    rig.turnOn();
    m.settings().setSoloOn(true);
    m.applySettings();
    rig.sim.camera->unplug("cam-a");
    rig.settleCamera();
    m.applySettings();
    EXPECT_EQ(m.errorMessage(), QString("No camera found."));
    EXPECT_FALSE(m.settings().cameraOn());
    EXPECT_FALSE(m.settings().soloOn());
    EXPECT_FALSE(m.cameraControl().running());
    EXPECT_FALSE(rig.view.cameraPreview());
}

TEST(ApplySettings, TheCameraPictureFollowsTheBackgroundMode) {
    CameraModelRig rig;
    AppModel& m = rig.m();
    rig.turnOn();
    m.settings().setCameraBackground(StageSettings::CameraBackground::blur);
    m.applySettings();
    EXPECT_EQ(rig.view.cameraPreview(), m.camera().processedLayer);
    m.camera().processedLayer->setContents(QImage(4, 4, QImage::Format_ARGB32));
    m.settings().setCameraBackground(StageSettings::CameraBackground::off);
    m.applySettings();
    EXPECT_EQ(rig.view.cameraPreview(), m.camera().previewLayer);
    EXPECT_TRUE(m.camera().processedLayer->contents().isNull());
    EXPECT_EQ(m.camera().backgroundMode(), StageSettings::CameraBackground::off);
}

TEST(ApplySettings, DrawingOnScreenAttachesTheOverlayCanvasOnce) {
    StagedRig rig;
    AppModel& m = *rig.model;
    m.applySettings();
    const auto mirror = m.stageInk().mirror();
    ASSERT_EQ(mirror, m.inkOverlay().ink());
    m.applySettings();
    EXPECT_EQ(m.stageInk().mirror(), mirror);

    rig.view.setSize(QSizeF(1280, 720));
    m.inkOverlay().host->setFrame(QRectF(0, 0, 640, 480));
    m.stageInk().draw(QPointF(0.1, 0.1));
    m.stageInk().draw(QPointF(0.6, 0.6));
    m.stageInk().draw(std::nullopt);
    ASSERT_FALSE(mirror->strokes().empty());
    m.settings().setDrawOnScreen(false);
    m.applySettings();
    EXPECT_FALSE(m.stageInk().mirror());
    EXPECT_TRUE(mirror->strokes().empty()); // the on-screen copy is gone
    EXPECT_FALSE(m.stageInk().strokes().empty());
}

TEST(ApplySettings, ANewFrameRateReconfiguresTheRunningStreamOnce) {
    StagedRig rig;
    AppModel& m = *rig.model;
    rig.showWindow();
    m.applySettings();
    auto configures = [&] { return rig.sim.desktop->calls.filter("configure").size(); };
    const auto before = configures();
    m.settings().setFrameRate(60);
    m.applySettings();
    pump();
    EXPECT_EQ(m.engine().frameRate(), 60);
    EXPECT_EQ(configures(), before + 1);
    m.settings().setFrameRate(60);
    m.applySettings();
    pump();
    EXPECT_EQ(configures(), before + 1);
}

TEST(ApplySettings, KeycapsRetryTheKeyTapUntilItStarts) {
    StagedRig rig;
    AppModel& m = *rig.model;
    const QString refused(
        "Showing shortcuts needs to listen to the keyboard, and this desktop session doesn't allow it.");
    rig.sim.keyTap->setAccess(false);
    m.settings().setKeysOn(true);
    for (int i = 0; i < 2; ++i) {
        m.setErrorMessage(std::nullopt);
        m.applySettings();
        EXPECT_EQ(m.errorMessage(), refused);
        EXPECT_TRUE(m.settings().keysOn());
    }
    rig.sim.keyTap->setAccess(true);
    m.setErrorMessage(std::nullopt);
    m.applySettings();
    EXPECT_TRUE(rig.sim.keyTap->isRunning());
    EXPECT_FALSE(m.errorMessage());

    rig.sim.permissions->inputAllowed = false;
    m.settings().setKeysOn(false);
    const auto number = rig.view.keycaps().number();
    m.applySettings();
    EXPECT_FALSE(rig.sim.keyTap->isRunning());
    EXPECT_FALSE(m.keysAllowed());
    EXPECT_GT(rig.view.keycaps().number(), number); // pending keycaps are dropped
}

TEST(ApplySettings, QuietModeRecapturesOnlyADisplay) {
    StagedRig rig;
    AppModel& m = *rig.model;
    const auto banner = rig.sim.desktop->addApplication("org.banner", "Banners");
    auto filters = [&] { return rig.sim.desktop->calls.filter("filter").size(); };
    m.settings().setQuietOn(false);
    m.applySettings();
    rig.showWindow();
    auto before = filters();
    m.settings().setQuietOn(true);
    m.applySettings();
    pump();
    EXPECT_TRUE(m.settingsApplier().quietApplied());
    EXPECT_EQ(filters(), before);

    rig.showDisplay();
    before = filters();
    m.settings().setQuietOn(false);
    m.applySettings();
    pump();
    EXPECT_FALSE(m.settingsApplier().quietApplied());
    EXPECT_EQ(filters(), before + 1);
    (void)banner;
}

TEST(ApplySettings, ThePresenterCard) {
    struct Case {
        const char* name;
        QString title, company, person;
        std::optional<QString> detail; // none: no card
    };
    const std::vector<Case> cases{
        {"empty", "", "", "", std::nullopt},
        {"blank", "  ", "\n", " ", std::nullopt},
        {"company only", "", " Acme ", "", QString("Acme")},
        {"both", "CTO", "Acme", "", QString("CTO \u00b7 Acme")},
        {"name only", "", "", " Ada\n", QString("")},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        StageSettings& s = rig.model->settings();
        s.setPresenterOn(true);
        s.setPresenterTitle(c.title);
        s.setPresenterCompany(c.company);
        s.setPresenterName(c.person);
        const auto card = rig.model->updatePresenterCard();
        ASSERT_EQ(card.has_value(), c.detail.has_value()) << c.name;
        if (card) EXPECT_EQ(card->detail, *c.detail) << c.name;
        if (card) EXPECT_EQ(card->name, c.person.trimmed()) << c.name;
    }
}

TEST(ApplySettings, TheStageWindowFollowsShapeAndCover) {
    ModelRig rig;
    AppModel& m = *rig.model;
    m.start();
    ASSERT_TRUE(m.stage());
    m.settings().setStageShape(StageSettings::StageShape::classic);
    m.settings().setStageHidden(false);
    m.settings().setIdleTitle("Coffee break");
    m.applySettings();
    EXPECT_EQ(m.stage()->aspect, QSizeF(4, 3));
    EXPECT_FALSE(m.stage()->parked);
    EXPECT_EQ(m.stage()->coverText, m.audienceLine());
    EXPECT_EQ(m.stage()->coverDetail->text(), m.coverText()) << "the cover shows what the model publishes";
    EXPECT_TRUE(m.audienceLine().contains("Coffee break"));
}

TEST(ApplySettings, ADisplayThatCannotTakeTheQuietFilterComesOffStage) {
    StagedRig rig;
    AppModel& m = *rig.model;
    rig.showDisplay();
    rig.sim.desktop->failNext(SimDesktop::Operation::Filter,
                              CaptureError(CaptureError::Code::Failed, "The filter was refused."));
    m.settings().setQuietOn(true);
    m.applySettings();
    pump(20);
    // Going on with the old filter would show what quiet mode leaves out.
    EXPECT_FALSE(m.current());
    EXPECT_FALSE(m.engine().isRunning());
    EXPECT_EQ(m.errorMessage(), QString("Capture stopped: The filter was refused."));
}
