// Composing the stage picture: 1920 x 1080 from a 2560 x 1440 capture, with the name tag and click
// rings up, and every transition at its midpoint; and the letterbox backdrop's blur of one such
// frame, which runs on its own worker. Each prints its time per picture as a ratio of one frame at
// 60 fps (16.7 ms; below 1 fits) and, since machines differ, as a ratio to a reference: one plain
// smooth scaled draw of the capture frame into a stage-sized picture. The reference is timed
// between the pictures of each benchmark, so a machine busy with other work slows both alike.
#include "platform/sim/SimPlatform.h"
#include "stage/elements/BackdropBlur.h"
#include "stage/StageView.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <chrono>
#include <ctime>

namespace vx {
namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

QImage desktopLikeFrame(int shade) {
    QImage img(2560, 1440, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, 2560, 1440);
    g.setColorAt(0, QColor(40, 60, 90 + shade % 40));
    g.setColorAt(1, QColor(200, 210, 230));
    p.fillRect(img.rect(), g);
    p.setPen(Qt::black);
    p.setFont(QFont("DejaVu Sans", 18));
    for (int i = 0; i < 30; ++i)
        p.drawText(120, 80 + i * 42, QString("Line %1 of a document on the shared screen").arg(i));
    p.fillRect(QRect(1600, 300, 700, 500), QColor(240, 120, 40));
    return img;
}

struct Stage {
    SimPlatform sim;
    Layer::Ptr capture = Layer::make();
    StageView view{capture, sim.clock, sim.reduceMotion};
    QImage frames[2] = {desktopLikeFrame(0), desktopLikeFrame(1)};
    int next = 0;
    Stage() {
        view.setSize(QSizeF(1280, 720));
        view.compositor().setOutputSize(QSize(1920, 1080));
        capture->setContents(frames[0]);
        view.setHasPicture(true);
    }
    // A new capture frame, so nothing cached can stand in for the picture.
    void newFrame() { capture->setContents(frames[next++ % 2]); }
};

// CPU seconds of every thread of the process (Qt paints with a pool of its own).
double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The reference: the capture frame drawn smoothly scaled into a stage-sized picture, nothing else.
struct Reference {
    QImage frames[2] = {desktopLikeFrame(0), desktopLikeFrame(1)};
    QImage stage{1920, 1080, QImage::Format_ARGB32_Premultiplied};
    int next = 0;
    const uchar* draw() {
        QPainter p(&stage);
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawImage(QRectF(stage.rect()), frames[next++ % 2]);
        return stage.constBits();
    }
};

// Wall and CPU seconds spent in one kind of work.
struct Spent {
    double wall = 0, cpu = 0;
    template <class Work> void time(Work work) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(work());
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += processCpuSeconds() - cpuStart;
    }
};

// Times `picture` once per iteration after `prepare`, and the reference after each. `frame_ratio`
// is the time per picture, `cpu_ratio` the CPU time of all threads per picture, which a busy
// machine disturbs less; both as a share of a 60 fps frame. `ref_ratio` and `ref_cpu_ratio` are
// the same as a ratio to the reference.
template <class Prepare, class Picture>
void timePictures(benchmark::State& state, Prepare prepare, Picture picture) {
    static Reference reference;
    Spent pictures, references;
    for (auto _ : state) {
        prepare();
        pictures.time(picture);
        references.time([&] { return reference.draw(); });
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["frame_ratio"] = pictures.wall / n / kFrameSeconds;
    state.counters["cpu_ratio"] = pictures.cpu / n / kFrameSeconds;
    state.counters["ref_ratio"] = references.wall > 0 ? pictures.wall / references.wall : 0;
    state.counters["ref_cpu_ratio"] = references.cpu > 0 ? pictures.cpu / references.cpu : 0;
}

// Composes one picture per iteration, each after a new capture frame.
void composeFrames(benchmark::State& state, Stage& s) {
    timePictures(
        state, [&] { s.newFrame(); }, [&] { return s.view.picture(); });
}

// The reference alone, for its share of a frame.
void BM_Reference(benchmark::State& state) {
    Reference reference;
    timePictures(
        state, [] {}, [&] { return reference.draw(); });
}
BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StageWithNameTagAndRings(benchmark::State& state) {
    Stage s;
    s.view.setNameTagNow(QImage(), "Keynote");
    StageView::Settings settings = s.view.settings();
    settings.haloOn = true;
    s.view.apply(settings);
    s.view.setPointer(PicturePoint(0.4, 0.5));
    s.view.rippleAtPointer();
    s.sim.clock->advance(0.2);
    composeFrames(state, s);
}
BENCHMARK(BM_StageWithNameTagAndRings)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransitionMidpoint(benchmark::State& state) {
    Stage s;
    StageView::Settings settings = s.view.settings();
    settings.transition = StageSettingsTypes::Transition(state.range(0));
    settings.transitionTime = 1.0;
    s.view.apply(settings);
    s.view.holdPicture(false);
    s.newFrame();
    s.view.releaseHold();
    s.sim.clock->advance(0.5);
    composeFrames(state, s);
    state.SetLabel(transitionTitle(settings.transition).toStdString());
}
BENCHMARK(BM_TransitionMidpoint)
    ->DenseRange(int(StageSettingsTypes::Transition::fade), int(StageSettingsTypes::Transition::blur))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One refresh of the blurred backdrop: the whole pipeline on a new capture frame.
void BM_BackdropRefresh(benchmark::State& state) {
    const QImage frames[2] = {desktopLikeFrame(0), desktopLikeFrame(1)};
    int next = 0;
    timePictures(
        state, [] {}, [&] { return blurredBackdropImage(frames[next++ % 2]); });
}
BENCHMARK(BM_BackdropRefresh)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace vx
