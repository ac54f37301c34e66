#include "platform/KeyPositions.h"
#include "platform/x11/X11PointerMonitor.h"

#include <QProcess>
#include <functional>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "support/DesktopKit.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {

struct Pointer : ::testing::Test {
    std::unique_ptr<X11PointerMonitor> monitor;
    int clicks = 0, moves = 0;
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "needs an X display (scripts/desktop-session)";
        monitor = std::make_unique<X11PointerMonitor>();
        QObject::connect(monitor.get(), &PointerMonitor::leftButtonDown, [this] { ++clicks; });
        QObject::connect(monitor.get(), &PointerMonitor::moved, [this] { ++moves; });
    }
    // The monitor's reading once it shows what is expected: it follows the pointer on a thread of
    // its own. None when it never does.
    std::optional<PointerState> readingWhere(const std::function<bool(const PointerState&)>& expected) {
        std::optional<PointerState> state;
        const bool seen = waitUntil(
            [&] {
                state = monitor->query();
                return state && expected(*state);
            },
            3000);
        return seen ? state : std::nullopt;
    }
    std::optional<PointerState> readingAt(QPoint p) {
        return readingWhere([&](const PointerState& s) { return s.position == QPointF(p); });
    }
};

} // namespace

TEST_F(Pointer, HearsClicksAndMovesInAnotherApplication) {
    Xterm xterm("vx-pointer", {.geometry = "80x20+40+40", .command = {"sleep", "600"}});
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(monitor->start());
    EXPECT_TRUE(monitor->start());
    ASSERT_TRUE(monitor->isRunning());

    pointerTo(xterm.centre());
    pointerBy(-30, -20);
    ASSERT_TRUE(waitUntil([&] { return moves > 0; }));
    xdotool({"click", "1"});
    ASSERT_TRUE(waitUntil([&] { return clicks == 1; }));

    // Right and middle clicks are not left clicks.
    xdotool({"click", "3"});
    xdotool({"click", "2"});
    settle(300);
    EXPECT_EQ(clicks, 1);

    // A drag: one press, then moves with the button held.
    xdotool({"mousedown", "1"});
    ASSERT_TRUE(waitUntil([&] { return clicks == 2; }));
    settle(100);
    moves = 0;
    pointerBy(40, 25);
    xdotool({"mouseup", "1"});
    EXPECT_TRUE(waitUntil([&] { return moves > 0; }));
    EXPECT_EQ(clicks, 2);
}

TEST_F(Pointer, StoppedMonitorHearsNothing) {
    ASSERT_TRUE(monitor->start());
    monitor->stop();
    monitor->stop();
    EXPECT_FALSE(monitor->isRunning());
    pointerTo({300, 300});
    xdotool({"click", "1"});
    pointerBy(20, 10);
    settle(300);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(moves, 0);
}

TEST_F(Pointer, QueryGivesPositionModifiersAndWhetherOurWindowIsUnder) {
    Xterm xterm("vx-pointer", {.geometry = "80x20+40+40", .command = {"sleep", "600"}});
    ASSERT_TRUE(xterm.ok());
    const QPoint inXterm = xterm.centre();
    pointerTo(inXterm);
    auto state = readingAt(inXterm);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->modifiers, 0);
    EXPECT_FALSE(state->overOwnWindow);

    // Modifiers pressed and released with the pointer still.
    const struct {
        const char* keys;
        int modifiers;
    } held[] = {{"ctrl", ModifierBit::control},
                {"ctrl+shift+alt+super",
                 ModifierBit::control | ModifierBit::shift | ModifierBit::option | ModifierBit::command}};
    for (const auto& h : held) {
        SCOPED_TRACE(h.keys);
        xdotool({"keydown", h.keys});
        EXPECT_TRUE(readingWhere([&](const PointerState& s) { return s.modifiers == h.modifiers; }));
        xdotool({"keyup", h.keys});
        EXPECT_TRUE(readingWhere([](const PointerState& s) { return s.modifiers == 0; }));
    }

    // One of our own windows, framed by the window manager.
    QWidget ours;
    ours.setWindowTitle("vx-pointer-ours");
    ours.resize(300, 200);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle() && ours.windowHandle()->isExposed(); }));
    settle(200); // the window manager places and frames it
    const QPoint onOurs = ours.mapToGlobal(QPoint(150, 100));
    pointerTo(onOurs);
    EXPECT_TRUE(readingWhere(
        [&](const PointerState& s) { return s.position == QPointF(onOurs) && s.overOwnWindow; }));

    // An overlay of ours that lets the pointer through does not count: the xterm is under it.
    QWidget overlay(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                                 Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput);
    overlay.setGeometry(QRect(inXterm - QPoint(50, 50), QSize(100, 100)));
    overlay.show();
    ASSERT_TRUE(waitUntil([&] { return overlay.windowHandle() && overlay.windowHandle()->isExposed(); }));
    pointerTo(inXterm);
    ASSERT_TRUE(readingAt(inXterm));
    settle(100);
    state = monitor->query();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->overOwnWindow);

    // Hidden, our window no longer counts.
    ours.hide();
    settle(200);
    pointerTo(onOurs);
    ASSERT_TRUE(readingAt(onOurs));
    settle(100);
    state = monitor->query();
    ASSERT_TRUE(state);
    EXPECT_FALSE(state->overOwnWindow);
}

// Our window shown under a pointer that does not move: the reading says so without a move.
TEST_F(Pointer, AWindowOfOursOpeningUnderAStillPointerCounts) {
    pointerTo({600, 500});
    ASSERT_TRUE(readingAt({600, 500}));
    QWidget ours;
    ours.setGeometry(450, 350, 300, 300);
    ours.show();
    ASSERT_TRUE(waitUntil([&] { return ours.windowHandle() && ours.windowHandle()->isExposed(); }));
    const QRect frame = ours.frameGeometry();
    ASSERT_TRUE(frame.contains(600, 500)) << "the window manager put it elsewhere";
    EXPECT_TRUE(readingWhere([](const PointerState& s) { return s.overOwnWindow; }));
    ours.hide();
    EXPECT_TRUE(readingWhere([](const PointerState& s) { return !s.overOwnWindow; }));
}

// A left-handed pointer: the button the server maps to the left one is what counts.
TEST_F(Pointer, LeftClickFollowsTheButtonMapping) {
    Xterm xterm("vx-pointer", {.geometry = "80x20+40+40", .command = {"sleep", "600"}});
    ASSERT_TRUE(xterm.ok());
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    auto* current = xcb_get_pointer_mapping_reply(c, xcb_get_pointer_mapping(c), nullptr);
    ASSERT_TRUE(current);
    const std::uint8_t* map = xcb_get_pointer_mapping_map(current);
    std::vector<std::uint8_t> original(map, map + xcb_get_pointer_mapping_map_length(current));
    free(current);
    ASSERT_GE(original.size(), 3u);
    auto setMapping = [&](std::vector<std::uint8_t> m) {
        auto* r = xcb_set_pointer_mapping_reply(
            c, xcb_set_pointer_mapping(c, std::uint8_t(m.size()), m.data()), nullptr);
        const bool ok = r && r->status == XCB_MAPPING_STATUS_SUCCESS;
        free(r);
        return ok;
    };
    ASSERT_TRUE(monitor->start());
    std::vector<std::uint8_t> swapped = original;
    std::swap(swapped[0], swapped[2]);
    ASSERT_TRUE(setMapping(swapped));
    settle(200); // the running monitor hears of the new mapping
    pointerTo(xterm.centre());
    xdotool({"click", "1"}); // now the right button
    settle(300);
    const int afterRight = clicks;
    xdotool({"click", "3"}); // now the left one
    const bool heard = waitUntil([&] { return clicks > afterRight; });
    settle(200);
    EXPECT_TRUE(setMapping(original));
    xcb_disconnect(c);
    EXPECT_EQ(afterRight, 0);
    EXPECT_TRUE(heard);
    EXPECT_EQ(clicks, 1);
}
