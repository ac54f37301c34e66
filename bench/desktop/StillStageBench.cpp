// What the running program costs while a window sits on stage: run inside scripts/desktop-session
// (`scripts/desktop-session build/bench/desktop/still_stage_bench`). It starts the built program
// with private settings, puts an unchanging xterm on stage with the share-window shortcut, and
// prints the program's CPU seconds per second (all its threads) as a ratio to one core; then the
// same with an xterm that keeps scrolling text. The stage window and the glow are shown.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <unistd.h>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr double kMeasureSeconds = 10;
constexpr double kSettleSeconds = 3;

// User and system CPU seconds of a process so far, all its threads.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return -1;
    const QByteArray text = stat.readAll();
    // Fields after the command name, which is in parentheses and may hold spaces.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Puts the xterm titled `title` on stage and returns the program's share of one core meanwhile.
double measure(const QString& title, qint64 pid) {
    const QString window = windowTitled(title);
    if (window.isEmpty()) return -1;
    output("xdotool", {"windowactivate", "--sync", window});
    QThread::msleep(300);
    output("xdotool", {"key", "ctrl+alt+Tab"});
    QThread::msleep(int(kSettleSeconds * 1000));
    const double before = cpuSeconds(pid);
    QThread::msleep(int(kMeasureSeconds * 1000));
    const double after = cpuSeconds(pid);
    return before < 0 || after < 0 ? -1 : (after - before) / kMeasureSeconds;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program velantrix;
    if (!aimAtProgram(velantrix, argc, argv)) return 2;
    const Xterm still(QStringLiteral("Still Window"),
                      {.geometry = "80x24+1000+100",
                       .command = {"sh", "-c", "echo 'This window does not change.'; exec sleep 3600"},
                       .focus = false});
    const Xterm scrolling(QStringLiteral("Scrolling Window"),
                          {.geometry = "80x24+1000+500",
                           .command = {"sh", "-c",
                                       "i=0; while :; do i=$((i+1)); echo \"line $i of scrolling text\"; "
                                       "sleep 0.02; done"},
                           .focus = false});
    const QProcess& copy = velantrix.start();
    if (copy.state() != QProcess::Running ||
        windowTitled(QStringLiteral("Velantrix: Share This Window")).isEmpty()) {
        std::fprintf(stderr, "the program showed no stage window\n");
        return 1;
    }
    const qint64 pid = copy.processId();
    const double stillShare = measure(QStringLiteral("Still Window"), pid);
    const double scrollingShare = measure(QStringLiteral("Scrolling Window"), pid);
    std::printf(
        "still window on stage:     %.3f CPU seconds per second (ratio to one core; goal below 0.05)\n",
        stillShare);
    std::printf("scrolling window on stage: %.3f CPU seconds per second (ratio to one core)\n",
                scrollingShare);
    return stillShare < 0 || scrollingShare < 0 ? 1 : 0;
}
