#include "platform/keys/KeysSession.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11KeyNames.h"
#include "platform/x11/X11LaunchWatch.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11WindowSharing.h"

#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/ServerWaits.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

// Our own main-thread waits since `before`, with where they came from when there are any.
long ownWaitsSince(const ServerWaits& before, std::string* where) {
    for (const auto& [site, n] : takeWaitSites())
        if (!site.qt) *where += std::to_string(n) + "x " + describe(site).toStdString() + "\n";
    return serverWaits().ours - before.ours;
}

} // namespace

// Everything the main thread asks of the X11 services is answered from memory, and what the server
// announces (a window made, mapped, renamed, activated) reaches the main thread without it waiting.
TEST(MainThread, NeverWaitsForTheXServer) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
    ASSERT_TRUE(serverWaitsCounted());
    X11Services services = makeX11Services();
    X11PointerMonitor pointer;
    X11KeyNames names;
    X11WindowSharing sharing;
    auto launches = makeX11LaunchWatch();
    QWidget ours;
    ours.setGeometry(100, 100, 300, 200);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle() && ours.windowHandle()->isExposed(); }));
    QWidget overlay(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    overlay.setGeometry(700, 100, 100, 100);
    overlay.show();
    ASSERT_TRUE(waitUntil([&] { return overlay.windowHandle() && overlay.windowHandle()->isExposed(); }));
    ASSERT_TRUE(pointer.start());

    int created = 0, launched = 0, activated = 0, renamed = 0, moves = 0;
    QObject::connect(launches.get(), &LaunchWatch::windowCreated, [&] { ++created; });
    QObject::connect(services.workspace.get(), &Workspace::applicationDidLaunch, [&] { ++launched; });
    QObject::connect(services.workspace.get(), &Workspace::applicationActivated, [&] { ++activated; });
    QObject::connect(services.workspace.get(), &Workspace::windowTitleChanged, [&] { ++renamed; });
    QObject::connect(&pointer, &PointerMonitor::moved, [&] { ++moves; });
    takeWaitSites();
    const ServerWaits before = serverWaits();

    Xterm term("Waiting Term", {.geometry = "40x10+500+400", .windowClass = "WaitingTerm"});
    ASSERT_TRUE(term.ok());
    const std::uint32_t number = term.window().toUInt();
    ASSERT_TRUE(waitUntil([&] { return launched > 0; })) << "the workspace never saw it";
    ASSERT_TRUE(succeeds("wmctrl", {"-i", "-r", term.window(), "-N", "Renamed Term"}));
    pointerTo(term.centre());
    pointerBy(10, 5);
    ASSERT_TRUE(waitUntil([&] { return created && launched && activated && renamed && moves; }))
        << created << launched << activated << renamed << moves;

    EXPECT_FALSE(services.windowList->onScreenWindows().empty());
    EXPECT_EQ(services.windowList->lookUp(number).status, WindowLookup::Status::listed);
    services.windowList->windowsAbove(number);
    services.windowList->displayFrame(1);
    EXPECT_GT(services.workspace->runningApplications().size(), 1u);
    EXPECT_TRUE(services.workspace->frontmostApplication());
    services.windowList->orderBelow(ours.winId(), number);
    services.windowList->orderFront(ours.winId());
    const OverlaySupport& support = *services.overlaySupport;
    ASSERT_TRUE(support.translucent && support.orderAbove);
    support.translucent();
    for (int i = 0; i < 10; ++i) // as on every placement
        EXPECT_TRUE(support.orderAbove(overlay.winId(), number));
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(pointer.query());
    EXPECT_TRUE(names.layoutName(0));
    sharing.keepPixels(ours.winId());
    sharing.keepAspect(ours.winId(), QSizeF(16, 9));
    settle(300); // the aspect written, the overlay restacked

    std::string where;
    EXPECT_EQ(ownWaitsSince(before, &where), 0) << where;
}

// Starting the services and grabbing shortcuts, one of them held by another client, leave the main
// thread free: the hot keys' connection and checks live on their own thread, the window list is
// read on the cache's.
TEST(MainThread, StartsAndGrabsShortcutsWithoutWaiting) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
    ASSERT_TRUE(serverWaitsCounted());
    const keystest::OtherClientGrab other(35); // Ctrl+Alt+P
    ASSERT_TRUE(other.held());
    takeWaitSites();
    const ServerWaits before = serverWaits();

    X11Services services = makeX11Services();
    X11Hotkeys keys;
    std::vector<GrabResult> answers;
    for (const HotkeyCombo combo : {HotkeyCombo{35, 0x1800}, HotkeyCombo{40, 0x1800}})
        keys.grab(combo, [&](GrabResult r) { answers.push_back(r); });
    EXPECT_TRUE(answers.empty()) << "answered before the server could";
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<GrabResult>{GrabResult::heldByAnotherProgram, GrabResult::grabbed}));
    keys.ungrabAll();

    std::string where;
    EXPECT_EQ(ownWaitsSince(before, &where), 0) << where;
}
