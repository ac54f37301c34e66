#include "stage/ink/ShapeTidier.h"
#include "stage/ink/StrokeFixtures.h"

#include <benchmark/benchmark.h>
#include <chrono>

// Tidying runs once when a pen stroke ends, on the main thread; the figure to watch is the
// share of one 60 fps frame (16.7 ms) it takes for a long stroke.

using namespace vx;
using namespace vx::fixtures;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kStrokePoints = 500;

const QPointF kCentre(0.5, 0.5);

void BM_TidyStroke(benchmark::State& state, const Points& drawn) {
    const Points stroke = wobble(ShapeTidier::resample(drawn, kStrokePoints), 0.002);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        benchmark::DoNotOptimize(ShapeTidier::tidy(stroke));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // Wall time per stroke as a fraction of one frame.
    state.counters["frame_ratio"] = spent.count() / double(state.iterations()) / kFrameSeconds;
}

} // namespace

BENCHMARK_CAPTURE(BM_TidyStroke, rectangle, closedStroke(rectangle(kCentre, 0.5, 0.3, 4)))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TidyStroke, ellipse, arc(kCentre, 0.3, 0.18, 12, 0, 380, 400))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TidyStroke, arrow, arrowStroke({0.2, 0.6}, {0.7, 0.58}, 0.1))
    ->Unit(benchmark::kMicrosecond);
// Nothing recognised: every test runs to the end.
BENCHMARK_CAPTURE(
    BM_TidyStroke, scribble,
    through({{0.2, 0.2}, {0.5, 0.6}, {0.3, 0.7}, {0.6, 0.25}, {0.25, 0.45}, {0.7, 0.5}, {0.4, 0.3}}))
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
