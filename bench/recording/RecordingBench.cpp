// CPU time of recording a changing 1080p30 stage, per second of movie, as a share of one core,
// beside the same frames through x264's "veryfast" preset in the same run (goal: below it).
#include "platform/media/FfmpegMovieService.h"
#include "recording/StageRecorder.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <ctime>

using namespace vx;

namespace {
constexpr int kFrameRate = 30;
constexpr int kFrames = 150; // five seconds of movie

double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A slide with a moving pointer box and changing text, and a noisy camera bubble in the corner.
std::vector<QImage> stageFrames() {
    std::vector<QImage> frames;
    QRandomGenerator random(7);
    for (int n = 0; n < kFrames; ++n) {
        QImage img(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        QLinearGradient g(0, 0, 1920, 1080);
        g.setColorAt(0, QColor(30, 40, 80));
        g.setColorAt(1, QColor(200, 120, 60));
        p.fillRect(img.rect(), g);
        p.setPen(Qt::white);
        p.setFont(QFont("DejaVu Sans", 40));
        for (int line = 0; line < 8; ++line)
            p.drawText(120, 200 + line * 90,
                       QString("Quarterly update, item %1 of %2").arg(line + n / 30).arg(n));
        p.fillRect(QRect(200 + n * 9, 500 + (n % 20) * 5, 120, 120), QColor(255, 220, 0));
        QImage camera(360, 360, QImage::Format_RGB32);
        for (int y = 0; y < camera.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(camera.scanLine(y));
            for (int x = 0; x < camera.width(); ++x) {
                const int v = 120 + int(random.bounded(40));
                line[x] = qRgb(v, v - 20, v - 40);
            }
        }
        p.drawImage(1500, 660, camera);
        p.end();
        frames.push_back(std::move(img));
    }
    return frames;
}

// CPU seconds per second of movie for the live writer with `preset` (empty: the recorder's own).
double coresPerMovieSecond(const std::vector<QImage>& frames, const QString& preset) {
    QTemporaryDir dir;
    FfmpegMovieService movies;
    const QSize size = StageRecorder::pictureSize(QSizeF(1920, 1080), 1);
    const double before = cpuSeconds();
    auto writer = movies.createWriter(dir.filePath("bench.mov"),
                                      {size, kFrameRate, StageRecorder::bitRate(size), 0, preset});
    writer->startSession(0);
    for (int n = 0; n < kFrames; ++n) {
        while (!writer->pictureReady())
            QThread::usleep(500); // waiting costs no CPU time
        writer->appendPicture(frames[std::size_t(n)], double(n) / kFrameRate);
    }
    writer->finish(double(kFrames) / kFrameRate);
    return (cpuSeconds() - before) / (double(kFrames) / kFrameRate);
}

void RecordingStage1080p30(benchmark::State& state) {
    const std::vector<QImage> frames = stageFrames();
    double ours = 0, veryfast = 0;
    for (auto _ : state) {
        ours = coresPerMovieSecond(frames, {});
        veryfast = coresPerMovieSecond(frames, QStringLiteral("veryfast"));
    }
    state.counters["cores_recording"] = ours;
    state.counters["cores_x264_veryfast"] = veryfast;
    state.counters["ratio_to_veryfast"] = ours / veryfast;
    std::printf("recording 1080p30: %.2f cores per movie second; x264 veryfast %.2f; ratio %.2f\n", ours,
                veryfast, ours / veryfast);
}
BENCHMARK(RecordingStage1080p30)->Iterations(1)->Unit(benchmark::kSecond);
} // namespace
