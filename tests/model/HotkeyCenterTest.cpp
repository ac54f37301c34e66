#include "model/HotkeyCenter.h"
#include "model/ShortcutStore.h"
#include "platform/sim/SimHotkeys.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vx;

namespace {

struct Center {
    std::shared_ptr<SimHotkeys> keys = std::make_shared<SimHotkeys>();
    HotkeyCenter center{keys};
    std::map<std::uint32_t, int> fired;

    std::function<void()> counter(std::uint32_t tag) {
        return [this, tag] { ++fired[tag]; };
    }
    // Registers and says whether the answer, here given at once, granted it.
    bool add(std::uint32_t id, KeyCombo c) {
        const std::size_t refused = center.failures().size();
        center.registerHotkey(id, c.keyCode, c.modifiers, counter(id));
        return center.answered() && center.failures().size() == refused;
    }
    void press(KeyCombo c) {
        keys->press(c.hotkey());
        QCoreApplication::processEvents();
    }
};

constexpr KeyCombo kShareWindow{48, 0x1800};
constexpr KeyCombo kStop{7, 0x1800};

} // namespace

TEST(HotkeyCenter, RegistersTheDefaultsAndFiresOnALaterTurn) {
    Center c;
    std::uint32_t id = 1;
    for (const KeyCombo& combo : ShortcutStore::defaultBindings())
        EXPECT_TRUE(c.add(id++, combo));
    EXPECT_EQ(c.center.registeredCount(), 36u);
    EXPECT_EQ(c.keys->grabbed().size(), 36u);
    EXPECT_TRUE(c.center.failures().empty());

    c.center.unregisterAll();
    ASSERT_TRUE(c.add(1, kShareWindow));
    c.keys->press(kShareWindow.hotkey());
    EXPECT_TRUE(c.fired.empty()) << "the callback runs on a later turn, not inside the key event";
    QCoreApplication::processEvents();
    EXPECT_EQ(c.fired[1], 1);

    c.center.unregisterAll();
    c.press(kShareWindow);
    EXPECT_EQ(c.fired[1], 1);
    EXPECT_TRUE(c.keys->grabbed().empty());
}

TEST(HotkeyCenter, RefusedCombinationLeavesNothingBehindAndIsReported) {
    Center c;
    c.keys->setHeldByAnotherProgram(kShareWindow.hotkey());
    QSignalSpy failed(&c.center, &HotkeyCenter::registrationFailed);
    EXPECT_FALSE(c.add(1, kShareWindow));
    EXPECT_TRUE(c.add(4, kStop));
    ASSERT_EQ(c.center.failures().size(), 1u);
    EXPECT_EQ(c.center.failures()[0].id, 1u);
    EXPECT_EQ(c.center.failures()[0].combo, kShareWindow);
    EXPECT_EQ(c.center.failures()[0].reason, GrabResult::heldByAnotherProgram);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(c.center.registeredCount(), 1u);

    c.press(kStop);
    c.center.fire(1);
    EXPECT_EQ(c.fired[4], 1);
    EXPECT_EQ(c.fired.count(1), 0u);

    c.center.unregisterAll();
    EXPECT_TRUE(c.center.failures().empty()) << "failures belong to one registration set";
}

TEST(HotkeyCenter, RefusalsWithoutAGrab) {
    Center c;
    struct Case {
        KeyCombo combo;
        GrabResult reason;
    } cases[] = {
        {{-1, 0x1800}, GrabResult::unknownKey},
        {{52, 0x1800}, GrabResult::unknownKey}, // no key at that position
        {{0, 0x10000}, GrabResult::unknownKey}, // bits no keyboard has
    };
    for (const auto& k : cases)
        EXPECT_FALSE(c.add(9, k.combo));
    ASSERT_EQ(c.center.failures().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(c.center.failures()[i].reason, cases[i].reason);

    HotkeyCenter alone; // no service installed
    alone.registerHotkey(1, 0, 0x1800, [] {});
    EXPECT_TRUE(alone.answered());
    EXPECT_EQ(alone.failures().at(0).reason, GrabResult::unavailable);
}

TEST(HotkeyCenter, SameIdTwiceKeepsBothGrabsAndTheSecondCallback) {
    Center c;
    int first = 0, second = 0;
    c.center.registerHotkey(7, kShareWindow.keyCode, kShareWindow.modifiers, [&] { ++first; });
    c.center.registerHotkey(7, kStop.keyCode, kStop.modifiers, [&] { ++second; });
    ASSERT_EQ(c.center.registeredCount(), 2u);
    c.press(kShareWindow);
    c.press(kStop);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 2);
    c.center.fire(0); // an id never registered
}

TEST(HotkeyCenter, CallbackMayReregister) {
    Center c;
    int runs = 0;
    c.center.registerHotkey(1, kStop.keyCode, kStop.modifiers, [&] {
        ++runs;
        c.center.unregisterAll();
        c.add(2, kStop);
    });
    c.press(kStop);
    c.press(kStop);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(c.fired[2], 1);
}

// A server answers a round trip later: until then nothing counts as registered, and answers of a
// round that was unregistered meanwhile are dropped.
TEST(HotkeyCenter, AnswersThatArriveLater) {
    Center c;
    c.keys->holdAnswers(true);
    c.keys->setHeldByAnotherProgram(kStop.hotkey());
    QSignalSpy done(&c.center, &HotkeyCenter::allAnswered);
    c.add(1, kShareWindow);
    c.add(4, kStop);
    EXPECT_FALSE(c.center.answered());
    EXPECT_EQ(c.center.registeredCount(), 0u);
    EXPECT_TRUE(c.center.failures().empty());
    c.keys->press(kShareWindow.hotkey()); // grabbed on the server already, not yet ours to run
    QCoreApplication::processEvents();
    EXPECT_TRUE(c.fired.empty());

    c.keys->releaseAnswers();
    EXPECT_TRUE(c.center.answered());
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(c.center.registeredCount(), 1u);
    ASSERT_EQ(c.center.failures().size(), 1u);
    EXPECT_EQ(c.center.failures()[0].reason, GrabResult::heldByAnotherProgram);
    c.press(kShareWindow);
    EXPECT_EQ(c.fired[1], 1);

    // A round overtaken before its answers arrive.
    c.center.unregisterAll();
    c.add(1, kShareWindow);
    c.add(4, kStop);
    c.center.unregisterAll();
    EXPECT_TRUE(c.center.answered());
    c.add(1, kShareWindow);
    c.keys->releaseAnswers();
    EXPECT_EQ(c.center.registeredCount(), 1u) << "only the newest round's answer counts";
    EXPECT_TRUE(c.center.failures().empty());
    EXPECT_EQ(done.count(), 2);
}
