// What the running program holds in memory as a presenter turns on more and more: run inside
// scripts/desktop-session (`scripts/desktop-session build/bench/desktop/memory_bench`). It starts the
// built program with private settings and, through its shortcuts, puts the display on stage, turns
// on live captions (a speaking microphone plays read speech), the camera and recording, in that
// order; then the microphone falls silent until the captions replace their hearing (every 45 s)
// and speaks again, since the old and new hearings overlap then. After each step it lets the
// program run a few seconds and prints its resident memory now (VmRSS) and at its peak so far
// (VmHWM), from /proc; at the end the peak as a ratio to the goal. A desktop without a camera
// device cannot show the program one: there the camera's cost comes from camera_memory_bench and
// is added to the peak under its own label.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <cstdio>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr double kGoalMB = 300;
constexpr int kStageMs = 8000;
// Longer than a hearing lasts before the captions replace it.
constexpr int kRotationMs = 50000;
const QString kClips = QStringLiteral("/usr/share/pocketsphinx/test/data/librivox");

// A microphone that hears what is played into the sink "vx_talk", made the default one, so
// captions have speech to recognise.
bool addSpeakingMicrophone() {
    const auto pactl = [](const QStringList& args) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start("pactl", args);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    return pactl({"load-module", "module-null-sink", "sink_name=vx_talk"}) &&
           pactl({"load-module", "module-remap-source", "master=vx_talk.monitor", "source_name=vx_speech",
                  "source_properties=device.description=Speech"}) &&
           pactl({"set-default-source", "vx_speech"});
}

// Read speech played into the speaking microphone, one clip after another, while it lives.
class Talker {
public:
    Talker() : clips_(QDir(kClips).entryList({"*.wav"}, QDir::Files, QDir::Name)) {
        process_.setStandardOutputFile(QProcess::nullDevice());
    }
    ~Talker() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    bool hasSpeech() const { return !clips_.isEmpty(); }
    // Starts the next clip when the last one has ended.
    void pause() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        process_.waitForFinished(3000);
    }
    void keepTalking() {
        if (clips_.isEmpty() || process_.state() != QProcess::NotRunning) return;
        process_.start("paplay",
                       {"--device=vx_talk", QDir(kClips).filePath(clips_[next_++ % clips_.size()])});
        process_.waitForStarted(5000);
    }

private:
    QStringList clips_;
    int next_ = 0;
    QProcess process_;
};

// Whether the process `pid` records from the sound server.
bool listening(qint64 pid) {
    return output("pactl", {"list", "source-outputs"})
        .contains(QStringLiteral("application.process.id = \"%1\"").arg(pid).toUtf8());
}

// The movie being recorded under `state`, once there is one.
QString liveMovie(const QString& state) {
    QDirIterator it(QDir(state).filePath("velantrix/recordings"), {"*.mov"}, QDir::Files,
                    QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Lets the program run `ms` while reading its memory; the highest resident figure seen and the
// figures at the end.
struct Reading {
    Memory end;
    double highestRss = -1;
    QSet<QString> hearings; // speech threads seen
};
// Adds the thread ids of the program's speech recognitions running now, one thread each.
void noteSpeechThreads(qint64 pid, QSet<QString>& seen) {
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "velantrix.hear") seen.insert(task);
    }
}

Reading run(qint64 pid, int ms, Talker* talker = nullptr) {
    Reading r;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (talker) talker->keepTalking();
        QThread::msleep(250);
        r.end = memoryOf(pid);
        r.highestRss = std::max(r.highestRss, r.end.rss);
        noteSpeechThreads(pid, r.hearings);
    }
    return r;
}

void print(const char* stage, const Reading& r, const QString& note = {}) {
    std::printf("%-14s VmRSS %6.1f MB (highest seen %6.1f MB)  VmHWM %6.1f MB%s%s\n", stage, r.end.rss,
                r.highestRss, r.end.hwm, note.isEmpty() ? "" : "  ", qPrintable(note));
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QThread::msleep(100);
    }
    return true;
}

// What the camera adds, from camera_memory_bench beside this program; negative when it failed.
double cameraCost() {
    QProcess bench;
    bench.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bench.start(QDir(QCoreApplication::applicationDirPath()).filePath("camera_memory_bench"), {});
    if (!bench.waitForFinished(120000) || bench.exitCode() != 0) return -1;
    double cost = -1;
    for (const QByteArray& line : bench.readAllStandardOutput().split('\n')) {
        if (line.isEmpty()) continue;
        std::printf("  %s\n", line.constData());
        if (line.startsWith("camera cost ")) cost = line.split(' ').value(2).toDouble();
    }
    return cost;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program velantrix;
    if (!aimAtProgram(velantrix, argc, argv)) return 2;
    if (!addSpeakingMicrophone()) {
        std::fprintf(stderr, "cannot add a speaking microphone (is the session's sound server there?)\n");
        return 1;
    }
    const qint64 pid = startWithStage(velantrix);
    if (pid < 0) return 1;
    QThread::msleep(2000); // the shortcuts are grabbed at launch
    print("idle", run(pid, kStageMs));

    output("xdotool", {"key", "ctrl+alt+w"}); // share the display
    print("+display", run(pid, kStageMs));

    Talker talker;
    output("xdotool", {"key", "ctrl+alt+l"}); // live captions
    const bool captions = waitFor([&] { return listening(pid); }, 20000);
    print("+captions", run(pid, kStageMs, &talker),
          !captions             ? QStringLiteral("(captions did not start)")
          : !talker.hasSpeech() ? QStringLiteral("(no read speech to play: the microphone is silent)")
                                : QString());

    output("xdotool", {"key", "ctrl+alt+v"}); // the camera
    const bool camera = !QDir("/dev").entryList({"video*"}, QDir::System).isEmpty();
    print("+camera", run(pid, kStageMs, &talker),
          camera ? QString()
                 : QStringLiteral("(this desktop has no camera: the program only looked for one; "
                                  "measured apart below)"));

    output("xdotool", {"key", "ctrl+alt+r"}); // recording
    const QString state = velantrix.env.value("XDG_STATE_HOME");
    const bool recording = waitFor([&] { return QFileInfo(liveMovie(state)).size() > 20000; }, 20000);
    print("+recording", run(pid, 2 * kStageMs, &talker),
          recording ? QString() : QStringLiteral("(nothing was recorded)"));

    // Silence lets the running hearing last until it is replaced; the new one then hears speech.
    talker.pause();
    Reading rotation = run(pid, kRotationMs);
    const Reading last = run(pid, kStageMs, &talker);
    rotation.hearings.unite(last.hearings);
    rotation.end = last.end;
    rotation.highestRss = std::max(rotation.highestRss, last.highestRss);
    print("+rotation", rotation,
          rotation.hearings.size() > 1 ? QStringLiteral("(%1 hearings)").arg(rotation.hearings.size())
                                       : QStringLiteral("(no hearing was replaced)"));

    if (last.end.hwm < 0) {
        std::fprintf(stderr, "the program is gone\n");
        return 1;
    }
    output("xdotool", {"key", "ctrl+alt+r"}); // stops the recording before the program quits
    QThread::msleep(1000);
    if (camera) {
        std::printf("peak VmHWM %.1f MB (ratio %.2f to %.0f MB; goal at most 1)\n", last.end.hwm,
                    last.end.hwm / kGoalMB, kGoalMB);
        return captions && recording ? 0 : 1;
    }
    // No camera here: what it costs is measured with the scripted camera, once the program is gone.
    // One still finishing (a panel waiting for an answer, say) is killed, so the camera is measured
    // in a desktop of its own: otherwise it finds its shortcuts taken.
    for (auto& copy : velantrix.copies) {
        copy->terminate();
        if (copy->waitForFinished(10000)) continue;
        copy->kill();
        copy->waitForFinished(3000);
    }
    const double cost = cameraCost();
    std::printf("peak VmHWM %.1f MB without a camera\n", last.end.hwm);
    if (cost < 0) {
        std::fprintf(stderr, "the camera's cost could not be measured\n");
        return 1;
    }
    const double peak = last.end.hwm + cost;
    std::printf("peak with the camera's cost measured apart (+%.1f MB, background blurred) %.1f MB "
                "(ratio %.2f to %.0f MB; goal at most 1)\n",
                cost, peak, peak / kGoalMB, kGoalMB);
    return captions && recording ? 0 : 1;
}
