// The camera background's cost per 1280 x 720 frame: face search, person mask and blur, each and
// together, as a ratio to the 33.3 ms of a 30 fps frame. Run on two cores:
//   taskset -c 0,1 build/bench/camera/camera_bench
// "ratio_to_30fps" of BM_WholeFrame is the figure to keep below 0.35; "cpu_ratio_2_cores" is the same
// frame's CPU time over two cores, which a busy machine does not inflate. Every frame is segmented
// while a background mode is on. BM_FrameInUse runs the face search every third frame only, as the
// camera does at 30 fps while it follows the face (one search per 80 ms at most); BM_BackgroundOnly
// is a frame with face following off.
#include "platform/vision/OpenCvVision.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <chrono>
#include <ctime>

namespace vx {
namespace {

constexpr double kFrameBudget = 1.0 / 30;

QImage frame() {
    static const QImage image = QImage(QStringLiteral(VX_FIXTURES "/astronaut.jpg"))
                                    .scaled(1280, 720, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    return image;
}

// CPU time of the whole process (every thread), in seconds.
double processCpu() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Times `step` per iteration and reports it against the frame budget. On a busy machine the wall
// time also counts waiting for the two cores; the CPU time of all threads over two cores is what
// the frame costs when it has them to itself.
template <class Step> void measure(benchmark::State& state, Step step) {
    using Clock = std::chrono::steady_clock;
    std::int64_t frames = 0;
    const auto start = Clock::now();
    const double cpuStart = processCpu();
    for (auto _ : state) {
        step(frames);
        ++frames;
    }
    const double n = double(std::max<std::int64_t>(frames, 1));
    const double perFrame = std::chrono::duration<double>(Clock::now() - start).count() / n;
    const double cpuPerFrame = (processCpu() - cpuStart) / n;
    state.counters["ms_per_frame"] = perFrame * 1000;
    state.counters["ratio_to_30fps"] = perFrame / kFrameBudget;
    state.counters["cpu_ratio_2_cores"] = cpuPerFrame / 2 / kFrameBudget;
}

struct Bench {
    OpenCvVision vision;
    std::unique_ptr<FrameAnalyser> analyser = vision.makeAnalyser();
    // Two distinct frames taken in turn, so that nothing made for one frame is reused for the next,
    // as with a live camera.
    QImage frames[2] = {frame(), frame().copy()};
    QImage mask;
    Bench() {
        mask = analyser->analyse(frames[0], true, true).mask; // models load and warm up outside the timing
        analyser->composite(frames[0], mask, BackgroundFill::blur, 23.04, true);
    }
    const QImage& image(std::int64_t n) const { return frames[n % 2]; }
};

void BM_FaceSearch(benchmark::State& state) {
    Bench b;
    measure(state,
            [&](std::int64_t n) { benchmark::DoNotOptimize(b.analyser->analyse(b.image(n), true, false)); });
}

void BM_PersonMask(benchmark::State& state) {
    Bench b;
    measure(state,
            [&](std::int64_t n) { benchmark::DoNotOptimize(b.analyser->analyse(b.image(n), false, true)); });
}

void BM_Blur(benchmark::State& state) {
    Bench b;
    measure(state, [&](std::int64_t n) {
        benchmark::DoNotOptimize(
            b.analyser->composite(b.image(n), b.mask, BackgroundFill::blur, 23.04, true));
    });
}

void runFrame(Bench& b, std::int64_t n, bool searchFace) {
    const QImage mask = b.analyser->analyse(b.image(n), searchFace, true).mask;
    benchmark::DoNotOptimize(b.analyser->composite(b.image(n), mask, BackgroundFill::blur, 23.04, true));
}

void BM_WholeFrame(benchmark::State& state) {
    Bench b;
    measure(state, [&](std::int64_t n) { runFrame(b, n, true); });
}

void BM_FrameInUse(benchmark::State& state) {
    Bench b;
    measure(state, [&](std::int64_t n) { runFrame(b, n, n % 3 == 0); });
}

void BM_BackgroundOnly(benchmark::State& state) {
    Bench b;
    measure(state, [&](std::int64_t n) { runFrame(b, n, false); });
}

BENCHMARK(BM_FaceSearch)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PersonMask)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WholeFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FrameInUse)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BackgroundOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
} // namespace vx
