// What the running program costs while a window sits on stage: run inside scripts/desktop-session
// (`scripts/desktop-session build/bench/desktop/still_stage_bench`). It starts the built program
// with private settings, puts an unchanging xterm on stage with the share-window shortcut, and
// prints the program's CPU seconds per second (all its threads) as a ratio to one core; then the
// same with an xterm that keeps scrolling text. The stage window and the glow are shown.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <cstdio>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr double kMeasureSeconds = 10;
constexpr double kSettleSeconds = 3;

// Puts the xterm titled `title` on stage and returns the program's share of one core meanwhile.
double measure(const QString& title, qint64 pid) {
    const QString window = windowTitled(title);
    if (window.isEmpty()) return -1;
    shareWindow(window);
    return coreShare(pid, kSettleSeconds, kMeasureSeconds);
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
    const Xterm scrolling(QStringLiteral("Scrolling Window"), scrollingText("80x24+1000+500"));
    const qint64 pid = startWithStage(velantrix);
    if (pid < 0) return 1;
    const double stillShare = measure(QStringLiteral("Still Window"), pid);
    const double scrollingShare = measure(QStringLiteral("Scrolling Window"), pid);
    std::printf(
        "still window on stage:     %.3f CPU seconds per second (ratio to one core; goal below 0.05)\n",
        stillShare);
    std::printf("scrolling window on stage: %.3f CPU seconds per second (ratio to one core)\n",
                scrollingShare);
    return stillShare < 0 || scrollingShare < 0 ? 1 : 0;
}
