#include "privacy/PrivacyList.h"
#include "privacy/SiteMatcher.h"

#include <benchmark/benchmark.h>
#include <chrono>

// The tab guard looks at every browser window's title on each tick of the main timer (ten times a
// second), on the main thread. The figure to watch is the share of one 60 fps frame a look takes:
// at a title seen for the first time and at one seen before, with the presets alone and with a
// presenter's pattern that backtracks without end listed first.

using namespace vx;

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

QList<GuardedSite> sites(bool pathological) {
    QList<GuardedSite> out;
    if (pathological) out << GuardedSite{"Aardvark mail", "(a|aa)+$|- Gmail$", "globe"};
    out << PrivacyList::presets();
    return out;
}

void BM_SiteLook(benchmark::State& state, bool pathological, bool newTitles) {
    const SiteMatcher matcher(sites(pathological));
    const QString title = QString(40, QLatin1Char('a')) + QStringLiteral("! Weekly report - Docs");
    long n = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const QString shown = newTitles ? title + QString::number(++n) : title;
        benchmark::DoNotOptimize(matcher.match(shown, QStringLiteral("firefox"), {}));
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["frame_ratio"] = spent.count() / double(state.iterations()) / kFrameSeconds;
}

} // namespace

BENCHMARK_CAPTURE(BM_SiteLook, presets_new_title, false, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SiteLook, presets_same_title, false, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SiteLook, pathological_new_title, true, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_SiteLook, pathological_same_title, true, false)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
