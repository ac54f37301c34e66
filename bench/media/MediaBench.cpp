#include "platform/media/FfmpegSoundFileDecoder.h"
#include "platform/media/VideoFileReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

// An idle background loops without a gap only while its decoding keeps ahead of its playing; hold
// music is decoded once before it sounds. Both print how many seconds of media one second of
// decoding gives (realtime_ratio): above 1 keeps up, and on a two-core machine the stage and the
// camera share the rest.

using namespace vx;

namespace {

// A detailed 1080p clip, harder to decode than the built-in backgrounds.
const QString& fullHdClip() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath("clip.mp4");
        const QByteArray command = "ffmpeg -v error -f lavfi -i testsrc2=s=1920x1080:r=30:d=4 -c:v libx264 "
                                   "-pix_fmt yuv420p '" +
                                   QFile::encodeName(p) + "'";
        if (std::system(command.constData()) != 0) std::fprintf(stderr, "media_bench: ffmpeg failed\n");
        return p;
    }();
    return path;
}

// Runs `step` once per iteration; `mediaSeconds` gives how much media all the steps covered.
template <class Step, class Covered> void measure(benchmark::State& state, Step step, Covered mediaSeconds) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        step();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["realtime_ratio"] = mediaSeconds() / spent.count();
}

// One picture per iteration, looping through the file as the idle screen does.
// `path` empty: the 1080p clip.
void BM_VideoLoop(benchmark::State& state, QString path, QSize size) {
    VideoFileReader reader(path.isEmpty() ? fullHdClip() : path, size);
    QImage frame;
    double at = 0;
    reader.next(frame, at);
    const double from = at;
    measure(
        state, [&] { reader.next(frame, at); }, [&] { return at - from; });
}

void BM_SoundDecode(benchmark::State& state) {
    FfmpegSoundFileDecoder decoder;
    const QString track = QDir(VX_SOURCE_RESOURCES).filePath("Music-morning-coffee.m4a");
    const double seconds = decoder.decode(track, {48000, 2}, 600)->seconds();
    measure(
        state,
        [&] {
            benchmark::DoNotOptimize(decoder.decode(track, {48000, 2}, 600));
        },
        [&] { return seconds * double(state.iterations()); });
}

} // namespace

BENCHMARK_CAPTURE(BM_VideoLoop, builtin_background,
                  QDir(VX_SOURCE_RESOURCES).filePath("Background-ember.mp4"), QSize(1920, 1080))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VideoLoop, full_hd_clip, QString(), QSize(1920, 1080))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoundDecode)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
