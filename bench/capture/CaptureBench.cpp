// Per-frame cost of the capture paths on a 1920 x 1080 display: the plain display grab, the same
// display with two applications left out (their regions repainted from the windows below), with
// one guarded application left out (an xterm of a class the privacy list would name), and one
// window. Each prints its time per frame as a ratio to the plain display grab.
// Needs an X display: run it inside scripts/desktop-session.
#include "platform/x11/X11Desktop.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProcess>
#include <QThread>
#include <chrono>
#include <cstdio>
#include <optional>

namespace vx {
namespace {

double plainSeconds = 0; // per frame, set by the first benchmark

struct Scene {
    std::vector<std::unique_ptr<QProcess>> terms;
    ShareableContent content;
    std::vector<RunningApplication> leftOut;
    std::optional<RunningApplication> guarded;
    CaptureWindow window;
    bool ready = false;

    Scene() {
        const char* colours[] = {"red", "blue", "darkgreen", "orange", "purple"};
        for (int i = 0; i < 5; ++i) {
            auto p = std::make_unique<QProcess>();
            QStringList args{"-bg",       colours[i],
                             "-fa",       "DejaVuSansMono",
                             "-geometry", QStringLiteral("100x30+%1+%2").arg(60 + i * 220).arg(60 + i * 120),
                             "-T",        QStringLiteral("Bench %1").arg(i),
                             "-e",        "sleep",
                             "600"};
            if (i == 4) args = QStringList{"-name", "guardedbench", "-class", "GuardedBench"} + args;
            p->start("xterm", args);
            terms.push_back(std::move(p));
        }
        auto services = makeX11Services();
        for (int attempt = 0; attempt < 100 && !ready; ++attempt) {
            QThread::msleep(100);
            content = QCoro::waitFor(services.screenCapture->shareableContent(ContentQuery{}));
            int found = 0;
            for (const CaptureWindow& w : content.windows)
                found += w.title && w.title->startsWith("Bench ");
            ready = found == 5 && !content.displays.empty();
        }
        if (!ready) return;
        for (const CaptureWindow& w : content.windows) {
            if (!w.title || !w.title->startsWith("Bench ") || !w.owningApplication) continue;
            if (*w.title == "Bench 1" || *w.title == "Bench 3") leftOut.push_back(*w.owningApplication);
            if (*w.title == "Bench 2") window = w;
            if (w.owningApplication->appId == "GuardedBench") guarded = *w.owningApplication;
        }
        QThread::msleep(300);
    }
    ~Scene() {
        for (auto& p : terms) {
            p->kill();
            p->waitForFinished(2000);
        }
    }
};

Scene* scene = nullptr;

StreamConfiguration configurationFor(QSize size) {
    StreamConfiguration c;
    c.width = size.width(), c.height = size.height(), c.showsCursor = false;
    return c;
}

// Runs one probe and reports its per-frame time as a ratio to the plain grab.
void runProbe(benchmark::State& state, const ContentFilter& filter, QSize size, bool plain) {
    X11FrameProbe probe(filter, configurationFor(size));
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::int64_t frames = 0;
    for (auto _ : state) {
        QImage frame = probe.frame();
        benchmark::DoNotOptimize(frame.constBits());
        ++frames;
    }
    const double perFrame = std::chrono::duration<double>(Clock::now() - start).count() /
                            double(std::max<std::int64_t>(frames, 1));
    if (plain) plainSeconds = perFrame;
    state.counters["ms_per_frame"] = perFrame * 1000;
    state.counters["ratio_to_plain_grab"] = plainSeconds > 0 ? perFrame / plainSeconds : 0;
}

void BM_DisplayGrab(benchmark::State& state) {
    const CaptureDisplay& d = scene->content.displays.front();
    runProbe(state, ContentFilter::display(d, {}), d.pixelFrame.size(), true);
}

void BM_DisplayWithoutTwoApps(benchmark::State& state) {
    const CaptureDisplay& d = scene->content.displays.front();
    runProbe(state, ContentFilter::display(d, scene->leftOut), d.pixelFrame.size(), false);
}

void BM_DisplayWithoutOneGuardedApp(benchmark::State& state) {
    const CaptureDisplay& d = scene->content.displays.front();
    runProbe(state, ContentFilter::display(d, {*scene->guarded}), d.pixelFrame.size(), false);
}

void BM_OneWindow(benchmark::State& state) {
    runProbe(state, ContentFilter::window(scene->window), scene->window.pixelFrame.size(), false);
}

BENCHMARK(BM_DisplayGrab)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplayWithoutTwoApps)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplayWithoutOneGuardedApp)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_OneWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
} // namespace vx

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("capture_bench: no X display; run it inside scripts/desktop-session. Skipped.");
        return 0;
    }
    QApplication app(argc, argv);
    vx::Scene scene;
    if (!scene.ready || scene.leftOut.size() != 2 || !scene.window.windowID || !scene.guarded) {
        std::fputs("capture_bench: the test windows did not appear\n", stderr);
        return 1;
    }
    vx::scene = &scene;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
