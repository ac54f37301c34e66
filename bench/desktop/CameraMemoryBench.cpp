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

#include "support/DesktopModel.h"

#include <QApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr int kStepMs = 8000;

// VmRSS and VmHWM of this process, in MB.
std::pair<double, double> memory() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = -1, hwm = -1;
    if (!status.open(QIODevice::ReadOnly)) return {rss, hwm};
    for (const QByteArray& line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2) continue;
        if (fields[0] == "VmRSS:") rss = fields[1].toDouble() / 1024;
        if (fields[0] == "VmHWM:") hwm = fields[1].toDouble() / 1024;
    }
    return {rss, hwm};
}

// Starts the peak again from the memory held now.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "run inside scripts/desktop-session\n");
        return 2;
    }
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

    const auto [before, _] = memory();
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
    const auto [onRss, onPeak] = memory();
    std::printf("camera on       VmRSS %6.1f MB  VmHWM %6.1f MB  (+%.1f MB)\n", onRss, onPeak,
                onPeak - before);

    settings.setCameraBackground(StageSettings::CameraBackground::blur);
    settle(kStepMs);
    const auto [blurRss, blurPeak] = memory();
    std::printf("background blur VmRSS %6.1f MB  VmHWM %6.1f MB  (+%.1f MB)\n", blurRss, blurPeak,
                blurPeak - before);
    std::printf("camera cost %.1f MB\n", std::max(onPeak, blurPeak) - before);
    settings.setCameraOn(false);
    settle(500);
    return 0;
}
