#include "platform/keys/KeysSession.h"
#include "platform/keys/RefusingDisplay.h"
#include "platform/x11/X11KeyTap.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

using namespace vx;
using namespace vx::keystest;

namespace {

struct Tap : ::testing::Test {
    X11KeyTap tap;
    std::vector<KeyTapEvent> events;
    Tap() {
        QObject::connect(&tap, &KeyTap::keyDown, [this](KeyTapEvent e) { events.push_back(e); });
    }
    std::vector<KeyTapEvent> presses() const { // without the repeats of held keys
        std::vector<KeyTapEvent> out;
        for (const auto& e : events)
            if (!e.autoRepeat) out.push_back(e);
        return out;
    }
};

// A tap whose connection goes through a display that refuses the raw key events until told not to.
struct RefusedTap : ::testing::Test {
    RefusingDisplay display;
    std::unique_ptr<X11KeyTap> tap;
    std::vector<KeyTapEvent> events;
    int refusals = 0;
    void SetUp() override {
        ASSERT_TRUE(display.ok());
        display.opening([this] {
            tap = std::make_unique<X11KeyTap>();
            ASSERT_TRUE(tap->hasAccess()); // its connection is open
        });
        QObject::connect(tap.get(), &KeyTap::keyDown, [this](KeyTapEvent e) { events.push_back(e); });
        QObject::connect(tap.get(), &KeyTap::refused, [this] { ++refusals; });
    }
};

} // namespace

TEST_F(RefusedTap, TheRefusalArrivesAfterTheStartAndALaterStartAsksAgain) {
    ASSERT_TRUE(tap->start()); // the server's answer is not waited for
    ASSERT_TRUE(waitUntil([&] { return refusals == 1; }));
    EXPECT_FALSE(tap->isRunning());
    xdotool({"key", "ctrl+alt+k"});
    settle(300);
    EXPECT_TRUE(events.empty());

    display.setRefusing(false);
    ASSERT_TRUE(tap->start());
    xdotool({"key", "ctrl+alt+k"});
    ASSERT_TRUE(waitUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0].modifiers, 0x1800);
    EXPECT_EQ(refusals, 1);
    EXPECT_TRUE(tap->isRunning());
}

TEST_F(RefusedTap, ARefusalOfAnEarlierStartLeavesTheNewerOneListening) {
    ASSERT_TRUE(tap->start());
    // Refused on the server, and the answer not yet handled here: stopped and started again.
    for (int i = 0; i < 500 && display.refusals() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(display.refusals(), 1);
    tap->stop();
    display.setRefusing(false);
    ASSERT_TRUE(tap->start());
    settle(300);
    EXPECT_EQ(refusals, 0);
    EXPECT_TRUE(tap->isRunning());
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(waitUntil([&] { return !events.empty(); }));
}

TEST_F(Tap, ListensWithoutTakingKeysAway) {
    QTemporaryDir dir;
    const QString typed = dir.filePath("typed.txt");
    FocusedXterm xterm("vx-keys-tap", {"sh", "-c", "cat > " + typed});
    ASSERT_TRUE(xterm.ok());
    ASSERT_TRUE(tap.hasAccess());
    ASSERT_TRUE(tap.start());
    EXPECT_TRUE(tap.start());
    EXPECT_TRUE(tap.isRunning());

    xdotool({"type", "hi"});
    xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events[0].keyCode, 4); // H
    EXPECT_EQ(events[0].modifiers, 0);
    EXPECT_EQ(events[1].keyCode, 34); // I
    EXPECT_EQ(events[2].keyCode, 36); // Return
    // The xterm got the same keys.
    EXPECT_TRUE(waitUntil([&] {
        QFile f(typed);
        return f.open(QIODevice::ReadOnly) && f.readAll() == "hi\n";
    }));
}

TEST_F(Tap, HeldCombinationIsOnePressAndModifiersAreTracked) {
    ASSERT_TRUE(tap.start());
    hold("ctrl+alt+k", 1500);
    xdotool({"key", "ctrl+alt+shift+super+k"});
    xdotool({"key", "shift+a"});
    xdotool({"key", "a"});
    ASSERT_TRUE(waitUntil([&] { return presses().size() >= 4; }));
    settle(100);
    const auto p = presses();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0].keyCode, 40);
    EXPECT_EQ(p[0].modifiers, 0x1800); // Ctrl+Alt+K, once however long it was held
    EXPECT_EQ(p[1].modifiers, 0x1B00);
    EXPECT_EQ(p[2].keyCode, 0);
    EXPECT_EQ(p[2].modifiers, 0x200);
    EXPECT_EQ(p[3].modifiers, 0) << "every modifier counted as released";
}

TEST_F(Tap, StoppedTapHearsNothing) {
    ASSERT_TRUE(tap.start());
    tap.stop();
    tap.stop();
    EXPECT_FALSE(tap.isRunning());
    xdotool({"key", "ctrl+alt+k"});
    settle(300);
    EXPECT_TRUE(events.empty());
}
