// What the Controls window's live preview adds to the running program's cost: run inside
// scripts/desktop-session (`scripts/desktop-session build/bench/desktop/preview_cost_bench`). It
// starts the built program with private settings, puts an xterm that keeps scrolling text on stage
// and measures the program's CPU seconds per second (all its threads) with the Controls window
// shown, then minimised, a few times in turn. It prints the medians as ratios to one core, their
// ratio and their difference in points of a core (goal: at most 5), then that difference for each
// kind of thread.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <vector>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr int kRounds = 3;
constexpr double kMeasureSeconds = 8;
constexpr double kSettleSeconds = 2;
constexpr double kGoalPoints = 5;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU seconds per second over a measuring time after settling: the process's, and by thread name.
struct Share {
    double total = -1;
    std::map<QString, double> threads;
};

Share measure(qint64 pid) {
    QThread::msleep(int(kSettleSeconds * 1000));
    const auto threadsBefore = threadSeconds(pid);
    const double before = cpuSeconds(pid);
    QThread::msleep(int(kMeasureSeconds * 1000));
    const auto threadsAfter = threadSeconds(pid);
    const double after = cpuSeconds(pid);
    Share share;
    if (before < 0 || after < 0) return share;
    share.total = (after - before) / kMeasureSeconds;
    for (const auto& [name, seconds] : threadsAfter) {
        const auto was = threadsBefore.find(name);
        share.threads[name] = (seconds - (was == threadsBefore.end() ? 0 : was->second)) / kMeasureSeconds;
    }
    return share;
}

// Each measurement of one state, in turn.
struct Series {
    std::vector<double> totals;
    std::map<QString, std::vector<double>> threads;
    void add(const Share& share) {
        totals.push_back(share.total);
        for (const auto& [name, value] : share.threads)
            threads[name].push_back(value);
    }
};

// Whether the window is mapped (shown) or not (minimised), waiting for it.
bool waitForState(const QString& window, bool shown) {
    return waitUntil(
        [&] {
            const QStringList visible =
                QString::fromLatin1(output("xdotool", {"search", "--onlyvisible", "--name", "^Velantrix Controls$"}))
                    .split('\n', Qt::SkipEmptyParts);
            return visible.contains(window) == shown;
        },
        10000);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program velantrix;
    if (!aimAtProgram(velantrix, argc, argv)) return 2;
    const Xterm scrolling(QStringLiteral("Scrolling Window"), scrollingText("80x24+1000+500"));
    const qint64 pid = startWithStage(velantrix);
    if (pid < 0) return 1;
    const QString controls = windowTitled(QStringLiteral("Velantrix Controls"));
    const QString xterm = windowTitled(QStringLiteral("Scrolling Window"));
    if (controls.isEmpty() || xterm.isEmpty()) {
        std::fprintf(stderr, "no Controls window or no xterm\n");
        return 1;
    }
    shareWindow(xterm);

    Series shown, hidden;
    // Puts the Controls window in a state with an xdotool command, then measures there.
    auto measureIn = [&](const char* command, bool mapped, Series& into, const char* failure) {
        output("xdotool", {command, controls});
        if (!waitForState(controls, mapped)) {
            std::fprintf(stderr, "%s\n", failure);
            return false;
        }
        into.add(measure(pid));
        return true;
    };
    for (int round = 0; round < kRounds; ++round) {
        if (!measureIn("windowactivate", true, shown, "the Controls window did not come back") ||
            !measureIn("windowminimize", false, hidden, "the Controls window did not minimise"))
            return 1;
        const double s = shown.totals.back(), h = hidden.totals.back();
        std::fprintf(stderr, "round %d: shown %.3f, hidden %.3f\n", round + 1, s, h);
        if (s < 0 || h < 0) return 1;
    }
    const double s = median(shown.totals), h = median(hidden.totals);
    std::printf("Controls window shown:     %.3f CPU seconds per second (ratio to one core)\n", s);
    std::printf("Controls window minimised: %.3f CPU seconds per second (ratio to one core)\n", h);
    std::printf("shown / minimised:         %.2f\n", h > 0 ? s / h : 0.0);
    std::printf("the preview adds:          %.1f points of a core (goal at most %.0f)\n", (s - h) * 100,
                kGoalPoints);
    // Threads that ran in only one of the two states count as none in the other.
    std::map<QString, double> added;
    for (const auto& [name, values] : shown.threads)
        added[name] += median(values);
    for (const auto& [name, values] : hidden.threads)
        added[name] -= median(values);
    for (const auto& [name, points] : added)
        if (std::abs(points) >= 0.002)
            std::printf("  of which %-20s %+.1f points\n", qPrintable(name + ':'), points * 100);
    return 0;
}
