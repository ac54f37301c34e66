#include "platform/media/QtCameraService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace vx;

// The test machines have no camera: the service must say so plainly, and nothing may hang or crash.
TEST(QtCamera, WithoutACameraNothingIsListedAndOpeningFailsCleanly) {
    QtCameraService cameras;
    bool listed = false;
    cameras.whenListed([&] { listed = true; });
    QElapsedTimer waited;
    waited.start();
    while (!listed && waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(listed);
    if (!cameras.devices().isEmpty()) GTEST_SKIP() << "this machine has a camera";
    EXPECT_TRUE(cameras.defaultDevice().isEmpty());
    EXPECT_EQ(cameras.access(), CameraAccess::authorized);

    auto session = cameras.makeSession([](CameraFrame) { ADD_FAILURE() << "a frame without a camera"; },
                                       [](const CameraFailure&) {});
    try {
        session->addInput("/dev/video7");
        ADD_FAILURE() << "opened a camera that is not there";
    } catch (const CameraFailure& failure) {
        EXPECT_EQ(failure.code(), CameraFailure::Code::gone);
    }
    EXPECT_TRUE(session->inputDevice().isEmpty());
    EXPECT_THROW(session->startRunning(), CameraFailure);
    EXPECT_FALSE(session->isRunning());
    session->stopRunning();
}
