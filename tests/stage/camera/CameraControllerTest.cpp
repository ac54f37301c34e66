#include "stage/camera/CameraRig.h"

#include <QMatrix4x4>

using namespace vx;
using namespace vx::test;

namespace {
const QString kNoCamera = "No camera found.";
const QString kDenied = "Camera access is off. Make sure your account may use the camera (on most systems, "
                        "by being in the video group).";
const QString kBusy = "The camera is in use by another app. Close it there, then turn the camera on again.";
const QString kCannotUse = "Couldn't use that camera. Try again, or choose another camera.";

bool isMirror(const QMatrix4x4& m) {
    QMatrix4x4 flip;
    flip.scale(-1, 1, 1);
    return m == flip;
}
} // namespace

TEST(CameraStart, UsesTheChosenCameraOrFallsBackToTheDefault) {
    struct Case {
        const char* id;
        const char* used;
    } cases[] = {{"", "cam-a"}, {"cam-b", "cam-b"}, {"unplugged-camera", "cam-a"}};
    for (const Case& c : cases) {
        CameraRig rig;
        rig.sim.camera->setFrameSize("cam-b", {640, 480});
        EXPECT_EQ(rig.start(c.id), std::nullopt) << c.id;
        EXPECT_EQ(rig.sim.camera->log(), QStringList({QString("add ") + c.used, "start"})) << c.id;
        EXPECT_EQ(rig.aspects, std::vector<double>{QString(c.used) == "cam-b" ? 4.0 / 3 : 16.0 / 9}) << c.id;
    }
}

TEST(CameraStart, TheSameCameraRestartsWithoutSettingUpAgainAndAnotherReplacesIt) {
    CameraRig rig;
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.camera->stop();
    rig.settle();
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->log(), QStringList({"add cam-a", "start", "stop", "start"}));
    EXPECT_EQ(rig.aspects.size(), 1u);

    // The old input goes before the new one comes; the running session is not stopped for it.
    ASSERT_EQ(rig.start("cam-b"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->log().mid(4), QStringList({"remove", "add cam-b", "start"}));
    EXPECT_EQ(rig.aspects.size(), 2u);
    EXPECT_EQ(rig.camera->availableCameras(),
              (QList<CameraController::Device>{{"cam-a", "Front camera"}, {"cam-b", "Desk camera"}}));
}

TEST(CameraStart, FailuresGiveTheirDescriptions) {
    using Code = CameraFailure::Code;
    struct Case {
        const char* name;
        std::function<void(SimCamera&)> script;
        QString error;
    };
    // The device's open fails with the system's answer.
    auto opening = [](Code code, const char* why) {
        return [=](SimCamera& c) { c.failNextOpen({code, why}); };
    };
    const Case cases[] = {
        {"no camera at all", [](SimCamera& c) { c.setDevices({}, {}); }, kNoCamera},
        {"access refused", [](SimCamera& c) { c.setAccess(CameraAccess::denied); }, kDenied},
        {"access restricted", [](SimCamera& c) { c.setAccess(CameraAccess::restricted); }, kDenied},
        {"asked and refused", [](SimCamera& c) { c.setAccess(CameraAccess::notDetermined, false); }, kDenied},
        {"device refuses this user", opening(Code::denied, "Permission denied"), kDenied},
        {"device held by another app", opening(Code::busy, "Device or resource busy"), kBusy},
        {"device gone while opening", opening(Code::gone, "No such device"), kNoCamera},
        {"anything else keeps the system's words", opening(Code::failed, "Input/output error"),
         "Input/output error"},
    };
    for (const Case& c : cases) {
        CameraRig rig;
        c.script(*rig.sim.camera);
        EXPECT_EQ(rig.start("cam-a"), c.error) << c.name;
        EXPECT_TRUE(rig.aspects.empty()) << c.name;
    }
}

TEST(CameraStart, WithoutACameraServiceTheStartFailsAtOnce) {
    SimPlatform sim;
    Platform p = sim.platform();
    p.camera = Platform().camera;
    CameraController camera(p);
    EXPECT_TRUE(camera.availableCameras().isEmpty());
    std::optional<QString> error;
    auto starting = [](CameraController* c, std::optional<QString>* e) -> QCoro::Task<> {
        try {
            co_await c->start("cam-a");
        } catch (const CameraError& x) {
            *e = x.description();
        }
    }(&camera, &error);
    EXPECT_EQ(error, kNoCamera) << "before any turn of the event loop";
}

TEST(CameraStart, UndecidedAccessIsAskedForOnce) {
    CameraRig rig;
    rig.sim.camera->setAccess(CameraAccess::notDetermined, true);
    EXPECT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->accessRequests(), 1);

    CameraRig refused;
    refused.sim.camera->setAccess(CameraAccess::notDetermined, false);
    EXPECT_EQ(refused.start("cam-a"), kDenied);
    EXPECT_EQ(refused.start("cam-a"), kDenied);
    EXPECT_EQ(refused.sim.camera->accessRequests(), 1);
    EXPECT_TRUE(refused.sim.camera->log().isEmpty());
}

// A session that cannot take the new camera reports it, keeps nothing half set up and tries that
// camera afresh next time.
TEST(CameraStart, ACameraTheSessionCannotTakeIsAnErrorAndIsNotRemembered) {
    CameraRig rig;
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.sim.camera->setRefusesInputs(true);
    EXPECT_EQ(rig.start("cam-b"), kCannotUse);
    EXPECT_EQ(rig.sim.camera->log(), QStringList({"add cam-a", "start", "remove", "refuse cam-b"}));
    EXPECT_EQ(rig.aspects.size(), 1u);

    rig.sim.camera->setRefusesInputs(false);
    ASSERT_EQ(rig.start("cam-b"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->log().mid(4), QStringList({"add cam-b", "start"}));
    EXPECT_EQ(rig.aspects.size(), 2u);
}

TEST(CameraStart, ACameraThatWillNotStartIsSetUpAgainNextTime) {
    CameraRig rig;
    rig.sim.camera->failNextStart({CameraFailure::Code::busy, "busy"});
    EXPECT_EQ(rig.start("cam-a"), kBusy);
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->log(), QStringList({"add cam-a", "remove", "add cam-a", "start"}));
}

TEST(CameraLoss, AnUnpluggedCameraIsReportedAndLeavesNothingBehind) {
    CameraRig rig;
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.feed(SimCamera::pattern({64, 36}, 1));
    rig.settle();
    ASSERT_FALSE(rig.camera->previewLayer->contents().isNull());

    rig.sim.camera->unplug("cam-a");
    rig.settle();
    EXPECT_EQ(rig.errors, QStringList({kNoCamera}));
    EXPECT_TRUE(rig.camera->previewLayer->contents().isNull());
    EXPECT_EQ(rig.sim.camera->log().mid(2), QStringList({"remove"}));

    // Plugged in again, it is set up afresh.
    rig.sim.camera->setDevices({{"cam-a", "Front camera"}}, "cam-a");
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_EQ(rig.sim.camera->log().mid(3), QStringList({"add cam-a", "start"}));
}

TEST(CameraPreview, ShowsTheNewestFrameMirroredByItsLayer) {
    CameraRig rig;
    // Before a camera ran, mirroring is only stored.
    rig.camera->setMirrored(true);
    EXPECT_TRUE(rig.camera->previewLayer->transform().isIdentity());
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    EXPECT_TRUE(isMirror(rig.camera->previewLayer->transform()));
    rig.camera->setMirrored(false);
    EXPECT_TRUE(rig.camera->previewLayer->transform().isIdentity());

    // Frames that arrive faster than the main thread takes them: only the newest is shown.
    const QImage first = SimCamera::pattern({64, 36}, 1), second = SimCamera::pattern({64, 36}, 2);
    rig.feed(first);
    rig.feed(second);
    QCoreApplication::processEvents();
    EXPECT_EQ(rig.camera->previewLayer->contents(), second);
    EXPECT_EQ(rig.sim.vision->faceSearches(), 0);

    rig.camera->stop();
    rig.settle();
    EXPECT_TRUE(rig.camera->previewLayer->contents().isNull());
    EXPECT_EQ(rig.sim.camera->log().last(), "stop");
}

TEST(CameraController, GoingAwayWithWorkInFlightIsSafe) {
    CameraRig rig;
    ASSERT_EQ(rig.start("cam-a"), std::nullopt);
    rig.sim.vision->setFaces({QRectF(0.4, 0.2, 0.2, 0.3)});
    rig.camera->setTracksFace(true);
    rig.feed(SimCamera::pattern({64, 36}, 1));
    rig.camera->stop();
    rig.camera.reset();
    rig.queues.clear();
    rig.settle();
    EXPECT_TRUE(rig.faces.empty());
}
