// What the Controls window's live preview adds to the running program's cost, and what a still
// display on stage costs: run inside scripts/desktop-session
// (`scripts/desktop-session build/bench/desktop/preview_cost_bench`). It starts the built program
// with private settings and measures its CPU seconds per second (all its threads) with the Controls
// window shown, then minimised, a few times in turn: first with an xterm that keeps scrolling text
// on stage, then with the whole display on stage and nothing on it moving. For each it prints the
// medians as ratios to one core, their ratio and their difference in points of a core, then that
// difference for each kind of thread; for the still display also the X server's share.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr int kRounds = 3;
constexpr double kMeasureSeconds = 8;
constexpr double kSettleSeconds = 2;
constexpr double kGoalPoints = 5;
constexpr double kStillDisplayGoalPoints = 2;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// CPU seconds per second over a measuring time after settling: the process's, and by thread name.
struct Share {
    double total = -1;
    double server = -1; // the X server's, when it is known
    std::map<QString, double> threads;
};

Share measure(qint64 pid, qint64 server) {
    QThread::msleep(int(kSettleSeconds * 1000));
    const auto threadsBefore = threadSeconds(pid);
    const double before = cpuSeconds(pid), serverBefore = cpuSeconds(server);
    QThread::msleep(int(kMeasureSeconds * 1000));
    const auto threadsAfter = threadSeconds(pid);
    const double after = cpuSeconds(pid), serverAfter = cpuSeconds(server);
    Share share;
    if (before < 0 || after < 0) return share;
    share.total = (after - before) / kMeasureSeconds;
    if (serverBefore >= 0 && serverAfter >= 0) share.server = (serverAfter - serverBefore) / kMeasureSeconds;
    for (const auto& [name, seconds] : threadsAfter) {
        const auto was = threadsBefore.find(name);
        share.threads[name] = (seconds - (was == threadsBefore.end() ? 0 : was->second)) / kMeasureSeconds;
    }
    return share;
}

// Each measurement of one state, in turn.
struct Series {
    std::vector<double> totals, servers;
    std::map<QString, std::vector<double>> threads;
    void add(const Share& share) {
        totals.push_back(share.total);
        servers.push_back(share.server);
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

// Measures the Controls window shown and minimised in turn with what is on stage now, and prints
// the medians. False (said on stderr) when the window does not change state or the program ended.
bool compare(const char* scene, qint64 pid, qint64 server, const QString& controls, double goalPoints) {
    Series shown, hidden;
    // Puts the Controls window in a state with an xdotool command, then measures there.
    auto measureIn = [&](const char* command, bool mapped, Series& into, const char* failure) {
        output("xdotool", {command, controls});
        if (!waitForState(controls, mapped)) {
            std::fprintf(stderr, "%s\n", failure);
            return false;
        }
        into.add(measure(pid, server));
        return true;
    };
    for (int round = 0; round < kRounds; ++round) {
        if (!measureIn("windowactivate", true, shown, "the Controls window did not come back") ||
            !measureIn("windowminimize", false, hidden, "the Controls window did not minimise"))
            return false;
        const double s = shown.totals.back(), h = hidden.totals.back();
        std::fprintf(stderr, "%s, round %d: shown %.3f, hidden %.3f\n", scene, round + 1, s, h);
        if (s < 0 || h < 0) return false;
    }
    const double s = median(shown.totals), h = median(hidden.totals);
    std::printf("%s\n", scene);
    std::printf("  Controls window shown:     %.3f CPU seconds per second (ratio to one core)\n", s);
    std::printf("  Controls window minimised: %.3f CPU seconds per second (ratio to one core)\n", h);
    if (server > 0)
        std::printf("  X server, shown/minimised: %.3f / %.3f CPU seconds per second\n",
                    median(shown.servers), median(hidden.servers));
    std::printf("  shown / minimised:         %.2f\n", h > 0 ? s / h : 0.0);
    std::printf("  the preview adds:          %.1f points of a core (goal at most %.0f)\n", (s - h) * 100,
                goalPoints);
    // Threads that ran in only one of the two states count as none in the other.
    std::map<QString, double> added;
    for (const auto& [name, values] : shown.threads)
        added[name] += median(values);
    for (const auto& [name, values] : hidden.threads)
        added[name] -= median(values);
    for (const auto& [name, points] : added)
        if (std::abs(points) >= 0.002)
            std::printf("    of which %-20s %+.1f points\n", qPrintable(name + ':'), points * 100);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Program velantrix;
    if (!aimAtProgram(velantrix, argc, argv)) return 2;
    std::optional<Xterm> scrolling(std::in_place, QStringLiteral("Scrolling Window"),
                                   scrollingText("80x24+1000+500"));
    const Xterm still(QStringLiteral("Still Window"),
                      {.geometry = "80x24+100+500",
                       .command = {"sh", "-c", "echo 'This window does not change.'; exec sleep 3600"},
                       .focus = false});
    const qint64 pid = startWithStage(velantrix);
    if (pid < 0) return 1;
    const QString controls = windowTitled(QStringLiteral("Velantrix Controls"));
    const QString xterm = windowTitled(QStringLiteral("Scrolling Window"));
    if (controls.isEmpty() || xterm.isEmpty()) {
        std::fprintf(stderr, "no Controls window or no xterm\n");
        return 1;
    }
    const qint64 server = xServerPid();
    shareWindow(xterm);
    if (!compare("a scrolling window on stage", pid, server, controls, kGoalPoints)) return 1;

    // The whole display, with the pointer resting on it and nothing moving.
    scrolling.reset();
    output("xdotool", {"windowactivate", "--sync", controls});
    output("xdotool", {"mousemove", "20", "20"});
    output("xdotool", {"key", "ctrl+alt+w"});
    if (!compare("a still display on stage (goal at most 0.05 shown and minimised)", pid, server, controls,
                 kStillDisplayGoalPoints))
        return 1;
    return 0;
}
