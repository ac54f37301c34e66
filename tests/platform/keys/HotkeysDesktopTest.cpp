#include "platform/keys/KeysSession.h"
#include "model/HotkeyCenter.h"
#include "platform/x11/X11Hotkeys.h"

using namespace vx;
using namespace vx::keystest;

namespace {

constexpr KeyCombo kCtrlAltP{35, 0x1800};
constexpr KeyCombo kCtrlAltTab{48, 0x1800};
constexpr KeyCombo kCtrlAltK{40, 0x1800};

struct Hotkeys : ::testing::Test {
    std::shared_ptr<X11Hotkeys> keys = std::make_shared<X11Hotkeys>();
    HotkeyCenter center{keys};
    std::map<std::uint32_t, int> fired;

    // Registers and waits for the server's answer: whether it granted the grab.
    bool add(std::uint32_t id, KeyCombo c) {
        const std::size_t refused = center.failures().size();
        center.registerHotkey(id, c.keyCode, c.modifiers, [this, id] { ++fired[id]; });
        return waitUntil([&] { return center.answered(); }) && center.failures().size() == refused;
    }
    // Presses `combo`, then the sentinel Ctrl+Alt+K (id 99) and waits for it, so anything the first press
    // caused has arrived.
    void pressThenSentinel(const QString& combo) {
        const int before = fired[99];
        xdotool({"key", combo});
        xdotool({"key", "ctrl+alt+k"});
        ASSERT_TRUE(waitUntil([&] { return fired[99] > before; }));
    }
};

} // namespace

TEST_F(Hotkeys, FiresOnceWithAnotherApplicationFocusedEvenWhenHeld) {
    FocusedXterm xterm("vx-keys-hotkey");
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(add(14, kCtrlAltP));
    ASSERT_TRUE(add(99, kCtrlAltK));
    ASSERT_TRUE(keys->detectsRepeat());

    xdotool({"key", "ctrl+alt+p"});
    ASSERT_TRUE(waitUntil([&] { return fired[14] == 1; }));

    hold("ctrl+alt+p", 1500);              // well past the auto-repeat delay
    pressThenSentinel("ctrl+alt+shift+p"); // other modifiers: not this hot key
    EXPECT_EQ(fired[14], 2);
}

// The press that made the program take a key (Ctrl+Q's hint, say) went elsewhere: its
// auto-repeats, which come here once the grab is in place, are not a press, whether or not any
// came before it was let go (its release then goes elsewhere too); the next press is.
TEST_F(Hotkeys, AKeyHeldWhenItIsGrabbedFiresOnlyOnceLetGoAndPressedAgain) {
    FocusedXterm xterm("vx-keys-held");
    ASSERT_TRUE(xterm.ok());
    for (const int heldMs : {1500, 200}) { // past the auto-repeat delay, and short of it
        SCOPED_TRACE(heldMs);
        center.unregisterAll();
        fired.clear();
        ASSERT_TRUE(add(99, kCtrlAltK));
        xdotool({"keydown", "ctrl+alt+p"});
        ASSERT_TRUE(add(14, kCtrlAltP));
        settle(heldMs);
        xdotool({"keyup", "ctrl+alt+p"});
        pressThenSentinel("ctrl+alt+shift+p");
        EXPECT_EQ(fired[14], 0) << "the held key's repeats fired it";
        pressThenSentinel("ctrl+alt+p");
        EXPECT_EQ(fired[14], 1) << "the next press did not fire it";
    }
}

TEST_F(Hotkeys, ControlAltTabIsFreeInTheTestSessionAndFires) {
    FocusedXterm xterm("vx-keys-tab");
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(add(1, kCtrlAltTab)); // shareWindow's default
    ASSERT_TRUE(add(99, kCtrlAltK));
    xdotool({"key", "ctrl+alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return fired[1] == 1; }));
}

TEST_F(Hotkeys, LockKeysDoNotStopAHotKey) {
    ASSERT_TRUE(add(14, kCtrlAltP));
    ASSERT_TRUE(add(99, kCtrlAltK));
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(lock);
        xdotool({"key", lock}); // on
        const int before = fired[14];
        xdotool({"key", "ctrl+alt+p"});
        EXPECT_TRUE(waitUntil([&] { return fired[14] == before + 1; }));
        xdotool({"key", lock}); // off again
    }
}

TEST_F(Hotkeys, CombinationHeldByAnotherClientIsNotRegistered) {
    auto otherClient = std::make_unique<OtherClientGrab>(kCtrlAltP.keyCode);
    ASSERT_TRUE(otherClient->held());

    center.registerHotkey(14, kCtrlAltP.keyCode, kCtrlAltP.modifiers, [this] { ++fired[14]; });
    EXPECT_TRUE(center.failures().empty()) << "refused before the server answered";
    EXPECT_EQ(center.registeredCount(), 0u) << "granted before the server answered";
    ASSERT_TRUE(waitUntil([&] { return center.answered(); }));
    EXPECT_TRUE(add(99, kCtrlAltK));
    ASSERT_EQ(center.failures().size(), 1u);
    EXPECT_EQ(center.failures()[0].id, 14u);
    EXPECT_EQ(center.failures()[0].reason, GrabResult::heldByAnotherProgram);

    pressThenSentinel("ctrl+alt+p");
    EXPECT_EQ(fired[14], 0);

    // Once the other client lets go, registering again succeeds.
    otherClient.reset();
    center.unregisterAll();
    EXPECT_TRUE(add(14, kCtrlAltP));
    EXPECT_TRUE(add(99, kCtrlAltK));
    xdotool({"key", "ctrl+alt+p"});
    EXPECT_TRUE(waitUntil([&] { return fired[14] == 1; }));
}

TEST_F(Hotkeys, UnregisteredKeysReachTheFocusedApplicationAgain) {
    ASSERT_TRUE(add(14, kCtrlAltP));
    center.unregisterAll();
    ASSERT_TRUE(add(99, kCtrlAltK));
    pressThenSentinel("ctrl+alt+p");
    EXPECT_EQ(fired[14], 0);

    // Another client sees the released combination as free.
    EXPECT_TRUE(OtherClientGrab(kCtrlAltP.keyCode).held());
}

TEST_F(Hotkeys, PositionsStayOnAnotherLayout) {
    ASSERT_EQ(run("setxkbmap", {"fr"}), 0);
    settle(200);                              // let the mapping change arrive, so the grabs are renewed
    ASSERT_TRUE(add(3, KeyCombo{0, 0x1800})); // Ctrl+Alt and the key US keyboards call A
    ASSERT_TRUE(add(99, kCtrlAltK));
    xdotool({"key", "ctrl+alt+q"}); // AZERTY prints Q on that key
    const bool fired3 = waitUntil([&] { return fired[3] == 1; });
    run("setxkbmap", {"us"});
    EXPECT_TRUE(fired3);
}
