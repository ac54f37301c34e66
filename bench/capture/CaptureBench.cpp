// Per-frame cost of the capture paths on a 1920 x 1080 display: the plain display grab, the same
// display with two applications left out (their regions repainted from the windows below), with
// one guarded application left out (an xterm of a class the privacy list would name), and one
// window. Each prints its time per frame as a ratio to the plain display grab. The first three
// again, taking turns frame by frame, give ratios a loaded machine disturbs less.
// Then the window list: each look-up the main thread makes (one window, the on-screen windows, a
// process's front window) answered from the cache, as a ratio to the round trips it used to make.
// Needs an X display: run it inside scripts/desktop-session.
#include "platform/x11/X11Apps.h"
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
    X11Services services;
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
        services = makeX11Services();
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

// The same three display captures taking turns frame by frame, so a busy machine slows each alike:
// each one's summed time as a ratio to the plain grab's.
void BM_DisplaysTakingTurns(benchmark::State& state) {
    const CaptureDisplay& d = scene->content.displays.front();
    const QSize size = d.pixelFrame.size();
    X11FrameProbe plain(ContentFilter::display(d, {}), configurationFor(size));
    X11FrameProbe one(ContentFilter::display(d, {*scene->guarded}), configurationFor(size));
    X11FrameProbe two(ContentFilter::display(d, scene->leftOut), configurationFor(size));
    X11FrameProbe* probes[] = {&plain, &one, &two};
    double seconds[3] = {};
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const auto start = Clock::now();
            QImage frame = probes[i]->frame();
            benchmark::DoNotOptimize(frame.constBits());
            seconds[i] += std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    const double frames = double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["plain_ms"] = seconds[0] / frames * 1000;
    state.counters["one_guarded_ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
    state.counters["two_left_out_ratio"] = seconds[0] > 0 ? seconds[2] / seconds[0] : 0;
}

void BM_OneWindow(benchmark::State& state) {
    runProbe(state, ContentFilter::window(scene->window), scene->window.pixelFrame.size(), false);
}

enum class Lookup { window, onScreen, front };

// What a look-up cost before the cache: a reading of the server's list on the calling thread.
std::vector<WindowInfo> readWithRoundTrips(x11::X11Connection& c, x11::X11Apps& apps, Lookup what,
                                           std::uint32_t number) {
    std::vector<WindowInfo> out;
    const auto scan =
        what == Lookup::window ? x11::scanWindows(c, {.only = {number}}) : x11::scanWindows(c, {});
    for (const auto& w : scan.windows)
        if (!w.desktopElement) out.push_back(apps.entry(w));
    return out;
}

double roundTripSeconds[3] = {};

double secondsPerCall(benchmark::State& state, const std::function<void()>& call) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    std::int64_t calls = 0;
    for (auto _ : state) {
        call();
        ++calls;
    }
    return std::chrono::duration<double>(Clock::now() - start).count() /
           double(std::max<std::int64_t>(calls, 1));
}

void BM_WindowListRoundTrips(benchmark::State& state) {
    const auto what = Lookup(state.range(0));
    auto c = x11::X11Connection::open();
    x11::X11Apps apps;
    const std::uint32_t number = scene->window.windowID;
    const double seconds = secondsPerCall(state, [&] {
        auto list = readWithRoundTrips(*c, apps, what, number);
        benchmark::DoNotOptimize(list.data());
    });
    roundTripSeconds[state.range(0)] = seconds;
    state.counters["ms_per_call"] = seconds * 1000;
}

void BM_WindowListCached(benchmark::State& state) {
    const auto what = Lookup(state.range(0));
    WindowList& list = *scene->services.windowList;
    const std::uint32_t number = scene->window.windowID;
    const qint64 pid = scene->window.owningApplication->pid;
    const double seconds = secondsPerCall(state, [&] {
        switch (what) {
        case Lookup::window:
            benchmark::DoNotOptimize(list.lookUp(number));
            break;
        case Lookup::onScreen:
            benchmark::DoNotOptimize(list.onScreenWindows());
            break;
        case Lookup::front:
            benchmark::DoNotOptimize(list.frontWindow(pid, 200, 150));
            break;
        }
    });
    state.counters["ms_per_call"] = seconds * 1000;
    const double before = roundTripSeconds[state.range(0)];
    state.counters["ratio_to_round_trips"] = before > 0 ? seconds / before : 0;
}

BENCHMARK(BM_DisplayGrab)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplayWithoutTwoApps)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplayWithoutOneGuardedApp)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DisplaysTakingTurns)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_OneWindow)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Arguments: 0 one window, 1 the on-screen windows, 2 a process's front window.
BENCHMARK(BM_WindowListRoundTrips)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_WindowListCached)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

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
