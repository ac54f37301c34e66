// What the welcome guide costs while it is open: run inside scripts/desktop-session with a tray
// host, so that the controls window stays closed
// (`scripts/desktop-session --tray build/bench/desktop/welcome_guide_bench [program] [--shots DIR]`). For
// each of the guide's four pages it starts the built program as on a first launch with the guide
// stored at that page, lets it settle and prints the program's CPU seconds per second (all its
// threads) as a ratio to one core while the page's picture animates. For reference it then prints
// the same figure with the guide closed and an unchanging xterm on stage. With --shots, it also
// writes three pictures of each page a third of a second apart, to see the animations mid-way.
#include "DesktopBench.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr double kMeasureSeconds = 10;
constexpr double kSettleSeconds = 3;
constexpr double kGoal = 0.1;
const QString kGuideTitle = QStringLiteral("Welcome to Velantrix");
const QString kStageTitle = QStringLiteral("Velantrix: Share This Window");

// The program's share of one core over the measuring time, after letting it settle.
double share(qint64 pid) {
    const double result = coreShare(pid, kSettleSeconds, kMeasureSeconds);
    // Without a tray host the program opens its controls window, whose preview would be measured too.
    if (!output("xdotool", {"search", "--onlyvisible", "--name", "^Velantrix Controls$"})
             .trimmed()
             .isEmpty()) {
        std::fprintf(stderr, "the controls window opened: run the benchmark in a session with --tray\n");
        return -1;
    }
    return result;
}

// What the screen shows where `window` is (a grab of the window alone misses parts of it).
QImage screenPart(const QString& window) {
    int x = 0, y = 0, w = 0, h = 0;
    for (const QString& line : QString::fromLatin1(output("xwininfo", {"-id", window})).split('\n')) {
        const QString l = line.trimmed();
        auto value = [&] { return l.section(':', 1).trimmed().toInt(); };
        if (l.startsWith("Absolute upper-left X:")) x = value();
        if (l.startsWith("Absolute upper-left Y:")) y = value();
        if (l.startsWith("Width:")) w = value();
        if (l.startsWith("Height:")) h = value();
    }
    const QImage root = QImage::fromData(output("import", {"-window", "root", "png:-"}), "PNG");
    return root.copy(x, y, w, h);
}

void stop(QProcess& copy) {
    copy.terminate();
    if (!copy.waitForFinished(10000)) {
        copy.kill();
        copy.waitForFinished();
    }
}

// Starts a first launch with the guide stored at `page`; the guide's CPU share while it shows.
double measurePage(const QString& path, int page, const QString& shots) {
    Program velantrix;
    velantrix.path = path;
    {
        auto settings = velantrix.settings();
        settings->remove(QStringLiteral("welcomed"));
        settings->set(QStringLiteral("welcomePage"), page);
        settings->flush();
    }
    QProcess& copy = velantrix.start();
    const QString guide = windowTitled(kGuideTitle);
    if (copy.state() != QProcess::Running || guide.isEmpty()) {
        std::fprintf(stderr, "page %d: the program showed no welcome guide\n", page);
        return -1;
    }
    // In front, as a presenter sees it.
    output("xdotool", {"windowactivate", "--sync", guide});
    const double result = share(copy.processId());
    if (!shots.isEmpty())
        for (int i = 0; i < 3; ++i) {
            const QImage shot = screenPart(guide);
            shot.save(QDir(shots).filePath(QStringLiteral("welcome-page-%1-%2.png").arg(page).arg(i)));
            QThread::msleep(330);
        }
    stop(copy);
    return result;
}

// The program with the guide closed and an unchanging window on stage.
double measureStillStage(const QString& path) {
    Program velantrix;
    velantrix.path = path;
    const Xterm still(QStringLiteral("Still Window"),
                      {.geometry = "80x24+1000+100",
                       .command = {"sh", "-c", "echo 'This window does not change.'; exec sleep 3600"},
                       .focus = false});
    QProcess& copy = velantrix.start();
    if (copy.state() != QProcess::Running || windowTitled(kStageTitle).isEmpty()) {
        std::fprintf(stderr, "the program showed no stage window\n");
        return -1;
    }
    const QString window = windowTitled(QStringLiteral("Still Window"));
    if (window.isEmpty()) return -1;
    output("xdotool", {"windowactivate", "--sync", window});
    QThread::msleep(300);
    output("xdotool", {"key", "ctrl+alt+Tab"});
    const double result = share(copy.processId());
    stop(copy);
    return result;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The program's path, if given, stays where aimAtProgram looks for it.
    QString shots;
    std::vector<char*> rest{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc)
            shots = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    if (!shots.isEmpty()) QDir().mkpath(shots);
    Program probe;
    if (!aimAtProgram(probe, int(rest.size()), rest.data())) return 2;

    static const char* const titles[] = {"Welcome", "Permission", "In a meeting", "Try it"};
    bool failed = false;
    double worst = 0;
    for (int page = 0; page < 4; ++page) {
        const double s = measurePage(probe.path, page, shots);
        failed |= s < 0;
        worst = std::max(worst, s);
        std::printf("welcome guide, page %d (%s):%*s%.3f CPU seconds per second (ratio to one core)\n", page,
                    titles[page], int(14 - std::strlen(titles[page])), "", s);
        std::fflush(stdout);
    }
    const double still = measureStillStage(probe.path);
    failed |= still < 0;
    std::printf("guide closed, still window on stage: %.3f CPU seconds per second (ratio to one core)\n",
                still);
    std::printf("worst page: %.3f, %.2f of the goal (%.2f of a core)\n", worst, worst / kGoal, kGoal);
    return failed ? 1 : 0;
}
