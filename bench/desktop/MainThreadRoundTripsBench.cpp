// How often the main thread waits for the X server at start-up, when the presenter changes a
// shortcut, and while something is on stage: run inside
// scripts/desktop-session (`scripts/desktop-session build/bench/desktop/main_thread_round_trips_bench`).
// The X11 services, the whole platform and the notes window are each made or shown once on their
// own too, with how long that held the main thread. The stage model runs in this process on the
// Linux platform, with an application on the privacy list, the spotlight on screen and the pointer
// moving. Every wait for a reply of the server is
// counted (support/ServerWaits.h), by thread; the program's own waits on the main thread are listed
// by function.
#include "core/AppModel.h"
#include "meeting/NotesWindow.h"
#include "model/ShortcutStore.h"
#include "model/StageSettings.h"
#include "platform/x11/X11Desktop.h"
#include "privacy/PrivacyList.h"
#include "stage/StageWindowController.h"

#include "DesktopBench.h"
#include "support/DesktopKit.h"
#include "support/DesktopModel.h"
#include "support/ServerWaits.h"

#include <QApplication>
#include <QProcess>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace vx;
using namespace vx::desktoptest;

namespace {

constexpr int kSettleMs = 2000;
constexpr int kMeasureMs = 10000;

// Waits per second.
struct Figures {
    double ours, qt, otherMain, otherThreads;
    std::map<WaitSite, long> sites;
};

Figures measure() {
    settle(kSettleMs);
    const ServerWaits before = serverWaits();
    takeWaitSites();
    settle(kMeasureMs);
    const ServerWaits after = serverWaits();
    const double s = kMeasureMs / 1000.0;
    return {(after.ours - before.ours) / s, (after.qt - before.qt) / s,
            (after.otherMain - before.otherMain) / s, (after.otherThreads - before.otherThreads) / s,
            takeWaitSites()};
}

// The busiest sites, at most `most`, with `scale` applied to each count.
void listSites(const std::map<WaitSite, long>& sites, double scale, const char* unit, std::size_t most = 10) {
    std::vector<std::pair<long, WaitSite>> order;
    for (const auto& [site, n] : sites)
        order.emplace_back(n, site);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    if (order.size() > most) order.resize(most);
    for (const auto& [n, site] : order)
        std::printf("    %6.1f%s  %s\n", n * scale, unit, qPrintable(describe(site)));
}

// The main thread's waits while `step` runs and the event loop settles after it, and how long the
// step itself held the main thread.
template <class Step> void countOnce(const char* what, Step step) {
    const ServerWaits before = serverWaits();
    takeWaitSites();
    const auto start = std::chrono::steady_clock::now();
    step();
    const std::chrono::duration<double, std::milli> held = std::chrono::steady_clock::now() - start;
    settle(kSettleMs);
    const ServerWaits after = serverWaits();
    std::printf("%s:\n", what);
    std::printf("  main thread waits on the X server: %ld (the program's own %ld, Qt's %ld, other libraries "
                "%ld)\n",
                after.main() - before.main(), after.ours - before.ours, after.qt - before.qt,
                after.otherMain - before.otherMain);
    std::printf("  waits on other threads: %ld\n", after.otherThreads - before.otherThreads);
    std::printf("  the step held the main thread %.1f ms\n", held.count());
    listSites(takeWaitSites(), 1.0, "", 40);
}

void report(const char* what, const Figures& f) {
    std::printf("%s:\n", what);
    std::printf("  main thread waits on the X server: %.1f per second (the program's own %.1f, Qt's %.1f, "
                "other libraries %.1f)\n",
                f.ours + f.qt + f.otherMain, f.ours, f.qt, f.otherMain);
    std::printf("  waits on other threads: %.1f per second\n", f.otherThreads);
    listSites(f.sites, 1000.0 / kMeasureMs, " per second");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (!insideDesktopSession()) return 2;
    if (!serverWaitsCounted()) {
        std::fprintf(stderr, "the reply waits are not interposed (vx_count_server_waits)\n");
        return 2;
    }
    Xterm plain(QStringLiteral("Plain Term"), {.geometry = "80x24+900+100", .colour = "blue"});
    Xterm other(QStringLiteral("Other Term"), {.geometry = "60x20+1000+600", .focus = false});
    if (!plain.ok()) {
        std::fprintf(stderr, "no xterm\n");
        return 1;
    }
    {
        std::optional<X11Services> alone; // let go after the count: its threads end then
        countOnce("the X11 services made alone", [&] { alone.emplace(makeX11Services()); });
    }
    {
        std::optional<Platform> alone;
        countOnce("the Linux platform made alone", [&] { alone.emplace(makeLinuxPlatform()); });
    }
    std::unique_ptr<DesktopModel> made;
    countOnce("start-up: the Linux platform made, the model made and started",
              [&] { made = std::make_unique<DesktopModel>(/*uncoverStage=*/true); });
    AppModel& model = made->model;
    countOnce("a shortcut changed", [&] {
        model.shortcuts().setCombo(KeyCombo{35, ModifierBit::control | ModifierBit::option}, StageAction::freeze);
    });
    {
        NotesWindow notes(nullptr, made->platform.overlaySupport);
        countOnce("the notes window shown", [&] {
            notes.show({QUuid::createUuid(), QStringLiteral("Demo"), QStringLiteral("Thank the team")});
        });
    }
    model.stage()->window->setGeometry(0, 0, 640, 360);
    model.guarded().addApp(QStringLiteral("GuardedTerm"), QStringLiteral("Guarded Term"));
    model.settings().setSpotlightOn(true);
    model.settings().setSpotlightOnScreen(true);

    // A hand on the mouse over the xterm, all the time.
    pointerTo(plain.centre());
    QProcess hand;
    hand.start("sh", {"-c", "while :; do xdotool mousemove_relative -- 6 3; sleep 0.02; "
                            "xdotool mousemove_relative -- -6 -3; sleep 0.02; done"});

    await(model.reloadSources());
    if (model.displaySources().isEmpty()) {
        std::fprintf(stderr, "no display listed\n");
        return 1;
    }
    await(model.show(model.displaySources().front()));
    report("a display on stage, the privacy list watched, the pointer moving", measure());

    if (!waitForSource(model, QStringLiteral("Plain Term"))) {
        std::fprintf(stderr, "the xterm is not listed\n");
        return 1;
    }
    run("xdotool", {"windowactivate", "--sync", plain.window()});
    await(model.show(*findSource(model, QStringLiteral("Plain Term"))));
    report("a window on stage, the spotlight over it on screen, the pointer moving", measure());

    hand.kill();
    hand.waitForFinished();
    return 0;
}
