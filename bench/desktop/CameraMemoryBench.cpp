// What the camera adds to the program's memory, measured apart: the program takes real cameras
// only, and a desktop without one cannot show it any. Here the stage model runs on the Linux
// platform with a scripted camera that delivers a fresh 1280 x 720 picture thirty times a second,
// as a real one does (the camera tests use the same camera); the real models analyse it. Run inside
// scripts/desktop-session (`scripts/desktop-session build/bench/desktop/camera_memory_bench`); it
// prints the resident memory before the camera, the peak with the camera on as it starts, and the
// peak with its background blurred, and last the larger cost, which memory_bench adds to its peak.
#include "model/StageSettings.h"
#include "platform/sim/SimCamera.h"
#include "stage/StageWindowController.h"

#include "DesktopBench.h"
#include "support/DesktopModel.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr int kStepMs = 8000;

// Starts the peak again from the memory held now.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!insideDesktopSession()) return 2;
    auto camera = std::make_shared<SimCamera>();
    camera->setDevices({{"sim-camera", "Test camera"}}, "sim-camera");
    DesktopModel rig(false, [&](Platform& p) { p.camera = camera; });
    const QImage still = QImage(QStringLiteral(VX_FIXTURES "/astronaut.jpg"))
                             .scaled(1280, 720)
                             .convertToFormat(QImage::Format_RGB32);
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout,
                     [&] { camera->feed(still.copy(), rig.platform.clock->now()); });
    feeder.start(33);
    settle(3000);

    const double before = memoryOf(QCoreApplication::applicationPid()).rss;
    if (!resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak (/proc/self/clear_refs)\n");
        return 1;
    }
    std::printf("camera off      VmRSS %6.1f MB\n", before);
    StageSettings& settings = rig.model.settings();
    settings.setCameraOn(true);
    if (!waitUntil([&] { return !rig.model.camera().previewLayer->contents().isNull(); })) {
        std::fprintf(stderr, "the camera did not start: %s\n", rig.status().c_str());
        return 1;
    }
    settle(kStepMs);
    const Memory on = memoryOf(QCoreApplication::applicationPid());
    std::printf("camera on       VmRSS %6.1f MB  VmHWM %6.1f MB  (+%.1f MB)\n", on.rss, on.hwm,
                on.hwm - before);

    settings.setCameraBackground(StageSettings::CameraBackground::blur);
    settle(kStepMs);
    const Memory blur = memoryOf(QCoreApplication::applicationPid());
    std::printf("background blur VmRSS %6.1f MB  VmHWM %6.1f MB  (+%.1f MB)\n", blur.rss, blur.hwm,
                blur.hwm - before);
    std::printf("camera cost %.1f MB\n", std::max(on.hwm, blur.hwm) - before);
    settings.setCameraOn(false);
    settle(500);
    return 0;
}
