#include "platform/sim/SimPlatform.h"
#include "stage/overlays/OverlayView.h"
#include "stage/overlays/PresenterOverlays.h"
#include "stage/elements/Spotlight.h"
#include "stage/layers/Transaction.h"

#include <QPainterPath>
#include <benchmark/benchmark.h>
#include <chrono>

// The presenter's overlays redraw on the main thread: the glow on each step of its pulse (30 a
// second), the spotlight on each pointer move (up to 60 a second). The figure to watch is the
// share of one 60 fps frame (16.7 ms) a redraw takes over a whole 1920x1080 display.

using namespace vx;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
const QRectF kDisplay(0, 0, 1920, 1080);
const SimPlatform sim; // animations on, a window server without stacking

template <class Fn> void timed(benchmark::State& state, Fn&& step) {
    const auto start = std::chrono::steady_clock::now();
    int i = 0;
    for (auto _ : state)
        step(i++);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_ratio"] = spent.count() / double(state.iterations()) / kFrameSeconds;
}

void BM_GlowPulseStep(benchmark::State& state) {
    GlowOverlay glow(sim.platform());
    glow.update(std::nullopt, std::nullopt, ScreenRect(kDisplay));
    timed(state, [&](int i) {
        glow.pulseAt(i * 0.033);
        benchmark::DoNotOptimize(glow.window.view()->picture());
    });
}

void BM_SpotlightMove(benchmark::State& state) {
    SpotlightOverlay spot(sim.platform());
    spot.window.frame = kDisplay;
    spot.window.orderInFront();
    const double reach = 1.35 * 120;
    const QRectF bounds(0, 0, kDisplay.width(), kDisplay.height());
    withoutActions([&] {
        spot.dimHost->setFrame(bounds);
        spot.dimOutside->setFrame(bounds);
        spot.dimHost->setOpacity(0.5);
        spot.beamLayer->setContents(Spotlight::spotlightBeamImage(reach, 1));
    });
    timed(state, [&](int i) {
        const QPointF p(300 + (i % 60) * 20, 500);
        const QRectF beam(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
        withoutActions([&] { spot.placeBeam(bounds, beam); });
        benchmark::DoNotOptimize(spot.window.view()->picture());
    });
}

} // namespace

BENCHMARK(BM_GlowPulseStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpotlightMove)->Unit(benchmark::kMillisecond);
