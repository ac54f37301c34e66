#include "platform/keys/DisplayRelay.h"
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
    explicit Hotkeys(std::shared_ptr<X11Hotkeys> opened = std::make_shared<X11Hotkeys>())
        : keys(std::move(opened)) {}
    std::shared_ptr<X11Hotkeys> keys;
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

// A relay on which the next release of a key, once holdRelease() is asked, reaches the client only
// with the next reply, as when it comes in while the client waits for that reply.
class ReleasesWithAReply {
public:
    const DisplayRelay& relay() const { return relay_; }
    void holdRelease(int keyCode) { holding_ = KeyPositions::xKeycode(keyCode).value_or(0); }
    // Releases held so far, and of them those handed on.
    int caught() const { return caught_; }
    int handedOn() const { return handedOn_; }

private:
    QByteArray pass(QByteArray answer) {
        const int type = quint8(answer[0]) & 0x7f;
        const bool release = type == XCB_KEY_RELEASE && holding_ && quint8(answer[1]) == holding_;
        if (held_.isEmpty() && !release) return answer;
        if (held_.isEmpty()) ++caught_;
        held_ += answer; // and all that follows it, in its order
        if (type != 1) return {};
        holding_ = 0;
        ++handedOn_;
        return std::exchange(held_, {});
    }
    std::atomic<int> holding_{0}; // the key's X keycode
    std::atomic<int> caught_{0}, handedOn_{0};
    QByteArray held_; // the relay's thread only
    DisplayRelay relay_{{},
                        [this](QByteArray answer) { return pass(std::move(answer)); }}; // last: ends first
};

// Hot keys whose connection goes through that relay.
struct ReleaseRelay {
    ReleasesWithAReply relay;
};
struct HotkeysWithLateReleases : ReleaseRelay, Hotkeys {
    HotkeysWithLateReleases() : Hotkeys(openedThrough(relay.relay())) {}
    static std::shared_ptr<X11Hotkeys> openedThrough(const DisplayRelay& relay) {
        std::shared_ptr<X11Hotkeys> keys;
        relay.opening([&] {
            keys = std::make_shared<X11Hotkeys>();
            // Answered once its connection is open, on the relay.
            auto answered = std::make_shared<bool>(false);
            keys->grab(HotkeyCombo{kCtrlAltK.keyCode, kCtrlAltK.modifiers},
                       [answered](GrabResult) { *answered = true; });
            waitUntil([&] { return *answered; });
        });
        return keys;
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

// A release read with a reply is handled in its place: left over, it would let go of the key when it
// is next grabbed held, and that hold's first repeat would count as a press (a later held Ctrl+Q
// quitting). It comes with the keyboard's answer while a key held as it was grabbed is checked, or
// with the answers to the next grab when no check was running.
TEST_F(HotkeysWithLateReleases, AReleaseThatCameWithAReplyIsNotLeftForALaterHold) {
    ASSERT_TRUE(relay.relay().ok());
    FocusedXterm xterm("vx-keys-late-release");
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(keys->detectsRepeat());
    for (const bool heldWhenGrabbed : {true, false}) {
        SCOPED_TRACE(heldWhenGrabbed ? "with the keyboard's answer" : "with the next grab's answers");
        // Let go of and grabbed again, as Ctrl+Q is by each quit hint; nothing else is grabbed, so no
        // other key's event reads what was left.
        center.unregisterAll();
        if (heldWhenGrabbed) xdotool({"keydown", "ctrl+alt+p"});
        ASSERT_TRUE(add(14, kCtrlAltP));
        if (!heldWhenGrabbed) xdotool({"keydown", "ctrl+alt+p"});
        settle(1500); // past the repeat delay: a repeat makes the grab active, so the release comes here
        const int caught = relay.caught();
        relay.holdRelease(kCtrlAltP.keyCode);
        xdotool({"keyup", "ctrl+alt+p"});
        ASSERT_TRUE(waitUntil([&] { return relay.caught() == caught + 1; })) << "no release came";
        if (heldWhenGrabbed)
            ASSERT_TRUE(waitUntil([&] { return relay.handedOn() == caught + 1; })) << "no reply came";
        const int fires = fired[14];

        center.unregisterAll();
        xdotool({"keydown", "ctrl+alt+p"});
        ASSERT_TRUE(add(14, kCtrlAltP));
        settle(1500);
        xdotool({"keyup", "ctrl+alt+p"});
        EXPECT_EQ(relay.caught(), relay.handedOn());
        ASSERT_TRUE(add(99, kCtrlAltK));
        pressThenSentinel("ctrl+alt+shift+p");
        EXPECT_EQ(fired[14], fires) << "the second hold's repeats fired it";
        pressThenSentinel("ctrl+alt+p");
        EXPECT_EQ(fired[14], fires + 1) << "the next press did not fire it";
    }
}
