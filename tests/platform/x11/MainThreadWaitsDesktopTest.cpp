#include "platform/keys/KeysSession.h"
#include "platform/x11/X11Desktop.h"
#include "platform/x11/X11Hotkeys.h"
#include "platform/x11/X11KeyNames.h"
#include "platform/x11/X11KeyTap.h"
#include "platform/x11/X11LaunchWatch.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11WindowSharing.h"

#include <QWidget>
#include <QWindow>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <xcb/xcb.h>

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

// Another client holding the server: until it lets go the server answers nobody else, so a wait of
// the main thread for it would last as long. Lets go when released, or after `most` at the latest,
// so that a main thread that waits is late rather than stuck.
class ServerHeld {
public:
    explicit ServerHeld(std::chrono::milliseconds most) {
        holder_ = std::thread([this, most] {
            xcb_connection_t* c = xcb_connect(nullptr, nullptr);
            xcb_grab_server(c);
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); // the grab is in place
            std::unique_lock lock(mutex_);
            grabbed_ = true;
            changed_.notify_all();
            changed_.wait_for(lock, most, [this] { return released_; });
            expired_ = !released_;
            xcb_ungrab_server(c);
            xcb_disconnect(c);
        });
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return grabbed_; });
    }
    ~ServerHeld() { release(); }
    // Whether it let go by itself, the main thread having kept it waiting.
    bool expired() {
        std::lock_guard lock(mutex_);
        return expired_;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
        if (holder_.joinable()) holder_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool grabbed_ = false, released_ = false, expired_ = false;
    std::thread holder_;
};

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

// The services open their connections on their own threads and the window list is first read on
// the cache's: making them while another client holds the server waits for nothing, and once the
// server is free again each answers and works.
TEST(MainThread, MakesItsServicesWhileAnotherClientHoldsTheServer) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
    ASSERT_TRUE(serverWaitsCounted());
    QWidget ours;
    ours.setGeometry(100, 100, 300, 200);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle() && ours.windowHandle()->isExposed(); }));
    takeWaitSites();
    const ServerWaits before = serverWaits();
    std::optional<X11Services> services;
    std::optional<X11KeyTap> tap;
    std::optional<X11PointerMonitor> pointer;
    std::optional<X11WindowSharing> sharing;
    {
        ServerHeld held(std::chrono::seconds(5));
        const auto start = std::chrono::steady_clock::now();
        services.emplace(makeX11Services());
        tap.emplace();
        pointer.emplace();
        sharing.emplace();
        sharing->keepPixels(ours.winId());
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(held.expired()) << "the main thread waited for the server";
        // The first reading of the window list used to be awaited for up to two seconds.
        EXPECT_LT(took, std::chrono::seconds(1)) << "the main thread waited for the window list";
    }
    EXPECT_TRUE(tap->hasAccess());
    EXPECT_TRUE(tap->start());
    EXPECT_TRUE(pointer->start());
    EXPECT_FALSE(services->windowList->onScreenWindows().empty());
    std::string where;
    EXPECT_EQ(ownWaitsSince(before, &where), 0) << where;

    int keys = 0, moves = 0;
    QObject::connect(&*tap, &KeyTap::keyDown, [&] { ++keys; });
    QObject::connect(&*pointer, &PointerMonitor::moved, [&] { ++moves; });
    EXPECT_TRUE(waitUntil([&] {
        xdotool({"key", "ctrl+alt+k"});
        pointerBy(5, 5);
        return keys && moves;
    })) << keys
        << " " << moves;
}

// The notes window is put on every workspace, above the others, before Qt maps it, without the main
// thread reading anything of the server.
TEST(MainThread, PutsAWindowOnEveryWorkspaceWithoutWaiting) {
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
    ASSERT_TRUE(serverWaitsCounted());
    X11Services services = makeX11Services();
    ASSERT_TRUE(services.overlaySupport->onEveryWorkspace);
    QWidget notes(nullptr, Qt::Tool);
    notes.setGeometry(600, 300, 200, 100);
    const WId id = notes.winId(); // the native window made: Qt's own waits
    takeWaitSites();
    const ServerWaits before = serverWaits();
    services.overlaySupport->onEveryWorkspace(id);
    std::string where;
    EXPECT_EQ(ownWaitsSince(before, &where), 0) << where;

    notes.show();
    ASSERT_TRUE(waitUntil([&] {
        return output("xwininfo", {"-id", QString::number(id)}).contains("Map State: IsViewable");
    }));
    settle(300); // the window manager has taken it
    const QByteArray props =
        output("xprop", {"-id", QString::number(id), "_NET_WM_DESKTOP", "_NET_WM_STATE"});
    EXPECT_TRUE(props.contains("_NET_WM_DESKTOP(CARDINAL) = 4294967295")) << props.toStdString();
    EXPECT_TRUE(props.contains("_NET_WM_STATE_ABOVE")) << props.toStdString();
}
