#include "platform/KeyPositions.h"
#include "platform/NullServices.h"
#include "platform/sim/SimKeyTap.h"
#include "platform/sim/SimPermissions.h"
#include "stage/KeyWatcher.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

constexpr int kA = 0, kZ = 6, kK = 40;
constexpr int kCommand = ModifierBit::command, kShift = ModifierBit::shift, kOption = ModifierBit::option,
              kControl = ModifierBit::control;

struct Watched {
    std::shared_ptr<SimKeyTap> tap = std::make_shared<SimKeyTap>();
    std::shared_ptr<SimPermissions> permissions = std::make_shared<SimPermissions>();
    KeyWatcher watcher{tap, permissions};
    std::vector<std::pair<int, int>> reports;
    Watched() {
        watcher.onShortcut = [this](int keyCode, int modifiers) { reports.emplace_back(keyCode, modifiers); };
    }
};

TEST(KeyWatcher, ReportsOnlyFreshPressesWithControlOptionOrCommand) {
    Watched w;
    ASSERT_TRUE(w.watcher.start());
    struct Case {
        const char* name;
        int keyCode, modifiers;
        bool autoRepeat;
        bool reported;
    };
    const Case cases[] = {
        {"plain A", kA, 0, false, false},
        {"Shift-A", kA, kShift, false, false},
        {"Shift-Command-A", kA, kShift | kCommand, false, true},
        {"Command-Z held: the first press", kZ, kCommand, false, true},
        {"Command-Z held: a repeat", kZ, kCommand, true, false},
        {"all four modifiers", kK, kControl | kOption | kShift | kCommand, false, true},
        {"Option alone", kK, kOption, false, true},
    };
    for (const Case& c : cases) {
        w.reports.clear();
        ASSERT_TRUE(w.tap->type(c.keyCode, c.modifiers, c.autoRepeat)) << c.name;
        if (c.reported) {
            ASSERT_EQ(w.reports.size(), 1u) << c.name;
            EXPECT_EQ(w.reports[0], std::make_pair(c.keyCode, c.modifiers)) << c.name;
        } else {
            EXPECT_TRUE(w.reports.empty()) << c.name;
        }
    }
    w.reports.clear();
    w.tap->type(kA, kShift | kCommand);
    w.tap->type(kK, kControl | kOption | kShift | kCommand);
    EXPECT_EQ(w.reports, (std::vector<std::pair<int, int>>{{kA, 0x300}, {kK, 0x1B00}}));
}

TEST(KeyWatcher, StartsOnceAndStopsCleanly) {
    Watched w;
    EXPECT_FALSE(w.watcher.isWatching());
    EXPECT_FALSE(w.tap->type(kK, kControl)); // nothing listens before the start
    EXPECT_TRUE(w.watcher.start());
    EXPECT_TRUE(w.watcher.start());
    EXPECT_EQ(w.tap->startCount(), 1);
    EXPECT_TRUE(w.watcher.isWatching());

    w.watcher.stop();
    w.watcher.stop();
    EXPECT_FALSE(w.watcher.isWatching());
    EXPECT_FALSE(w.tap->isRunning());
    w.tap->start(); // even a tap someone else keeps running reports nothing to a stopped watcher
    w.tap->type(kK, kControl);
    EXPECT_TRUE(w.reports.empty());
    w.tap->stop();

    // Started again: one report per press, not one per start.
    ASSERT_TRUE(w.watcher.start());
    w.tap->type(kK, kControl);
    EXPECT_EQ(w.reports.size(), 1u);
}

TEST(KeyWatcher, ATapRefusedAfterItsStartStopsTheWatcherUntilTheNextStart) {
    Watched w;
    int refusals = 0;
    w.watcher.onRefused = [&] { ++refusals; };
    ASSERT_TRUE(w.watcher.start());
    ASSERT_TRUE(w.tap->refuse());
    EXPECT_EQ(refusals, 1);
    EXPECT_FALSE(w.watcher.isWatching());
    w.tap->start(); // even a tap someone else keeps running reports nothing to a refused watcher
    w.tap->type(kK, kControl);
    w.tap->refuse();
    EXPECT_TRUE(w.reports.empty());
    EXPECT_EQ(refusals, 1) << "a refusal after the watcher let go is not its own";

    // The next start asks again and watches once the session lets it.
    ASSERT_TRUE(w.watcher.start());
    EXPECT_TRUE(w.watcher.isWatching());
    w.tap->type(kK, kControl);
    EXPECT_EQ(w.reports.size(), 1u);
    w.watcher.stop();
    w.tap->start();
    w.tap->refuse();
    EXPECT_EQ(refusals, 1) << "a stopped watcher hears no refusal";
}

TEST(KeyWatcher, WithoutAccessStartFailsAndAsksNothing) {
    Watched denied;
    denied.permissions->inputAllowed = false;
    EXPECT_FALSE(denied.watcher.start());
    EXPECT_FALSE(denied.watcher.isWatching());
    EXPECT_EQ(denied.tap->startCount(), 0);
    EXPECT_EQ(denied.permissions->inputPrompts, 0);

    Watched noTap; // the session does not let the tap listen
    noTap.tap->setAccess(false);
    EXPECT_FALSE(noTap.watcher.start());
    EXPECT_FALSE(noTap.watcher.isWatching());

    KeyWatcher nothing(std::make_shared<NullKeyTap>(), std::make_shared<NullPermissions>());
    EXPECT_FALSE(nothing.start());
}

TEST(KeyWatcher, RequestAccessOpensTheSettingsOnlyWhenNotGrantedAtOnce) {
    SimPermissions refused;
    refused.inputAllowed = false;
    KeyWatcher::requestAccess(refused);
    EXPECT_EQ(refused.inputPrompts, 1);
    EXPECT_EQ(refused.panesOpened, QStringList{"input-monitoring"});

    SimPermissions granted;
    KeyWatcher::requestAccess(granted);
    EXPECT_EQ(granted.inputPrompts, 1);
    EXPECT_TRUE(granted.panesOpened.isEmpty());
}

TEST(KeyWatcher, DestroyedWhileWatchingReleasesTheTap) {
    auto tap = std::make_shared<SimKeyTap>();
    {
        KeyWatcher watcher(tap, std::make_shared<SimPermissions>());
        watcher.onShortcut = [](int, int) { FAIL() << "reported after its end"; };
        ASSERT_TRUE(watcher.start());
    }
    EXPECT_FALSE(tap->isRunning());
    tap->start();
    tap->type(kK, kControl); // nothing dangles
}

} // namespace
} // namespace vx
