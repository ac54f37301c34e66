#include "core/AppModel.h"
#include "platform/desktop/LinuxPlatform.h"
#include "platform/keys/KeysSession.h"
#include "platform/keys/RefusingDisplay.h"
#include "platform/x11/X11KeyTap.h"
#include "model/HotkeyCenter.h"
#include "stage/KeyWatcher.h"
#include "stage/StageView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/DesktopModel.h"

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using namespace vx;
using namespace vx::keystest;

TEST(HotkeysOnTheDesktop, ControlAltTabPutsTheFocusedWindowOnStage) {
    DesktopModel d;
    ASSERT_TRUE(waitUntil([&] { return d.model.services().hotkeys->answered(); }));
    ASSERT_TRUE(d.model.hotkeysRegistered()) << d.status();
    FocusedXterm xterm("vx-hotkey-share"); // focused after the stage window appeared
    ASSERT_TRUE(xterm.ok());
    ASSERT_FALSE(d.model.current());

    xdotool({"key", "ctrl+alt+Tab"});
    EXPECT_TRUE(waitUntil([&] { return d.onStage("vx-hotkey-share"); }, 15000)) << d.status();
    EXPECT_FALSE(d.model.errorMessage()) << d.status();
}

TEST(HotkeysOnTheDesktop, AHeldShortcutShowsAsOneKeycap) {
    DesktopModel d;
    FocusedXterm xterm("vx-hotkey-keycaps");
    ASSERT_TRUE(xterm.ok());
    xdotool({"key", "ctrl+alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return d.onStage("vx-hotkey-keycaps"); }, 15000)) << d.status();

    d.model.settings().setKeysOn(true);
    d.model.applySettings();
    ASSERT_TRUE(d.model.keys().isWatching()) << d.status();

    // What the watcher reports and the keycaps each report shows, through the model's own wiring.
    std::vector<std::pair<int, int>> reports;
    QStringList shown;
    const auto wired = d.model.keys().onShortcut;
    ASSERT_TRUE(wired);
    d.model.keys().onShortcut = [&, wired](int keyCode, int modifiers) {
        reports.emplace_back(keyCode, modifiers);
        wired(keyCode, modifiers);
        shown << d.model.stageView()->keycaps().text();
    };

    // Held well past the server's auto-repeat delay; the extra presses of the held K are what a
    // keyboard that repeats sends, whether or not this server repeats keys sent through XTEST.
    xdotool({"keydown", "ctrl+alt+k"});
    settle(800);
    xdotool({"keydown", "k"});
    xdotool({"keydown", "k"});
    settle(700);
    xdotool({"keyup", "ctrl+alt+k"});
    xdotool({"key", "ctrl+alt+j"}); // a sentinel: once it is reported, everything before it has been
    ASSERT_TRUE(waitUntil([&] { return !reports.empty() && reports.back().first == 38; }));

    constexpr int kCtrlAlt = 0x1800;
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{40, kCtrlAlt}, {38, kCtrlAlt}}));
    EXPECT_EQ(shown, (QStringList{"Ctrl+Alt+K", "Ctrl+Alt+J"}));
}

TEST(HotkeysOnTheDesktop, AShortcutAnotherClientHoldsIsReportedAsNotRegistered) {
    OtherClientGrab otherClient(1); // spotlight's Ctrl+Alt+S
    ASSERT_TRUE(otherClient.held());
    DesktopModel d;
    ASSERT_TRUE(waitUntil([&] { return d.model.services().hotkeys->answered(); }));
    EXPECT_FALSE(d.model.hotkeysRegistered());
    EXPECT_EQ(d.model.errorMessage().value_or(QString()),
              QStringLiteral(
                  "Couldn't register the shortcut Ctrl+Alt+S for \u201cSpotlight\u201d: another program "
                  "holds this combination."));
}

TEST(HotkeysOnTheDesktop, KeycapsTheSessionRefusesSaySoAndTurningThemOnAgainAsksAgain) {
    RefusingDisplay refusing;
    ASSERT_TRUE(refusing.ok());
    std::shared_ptr<X11KeyTap> tap;
    refusing.opening([&] {
        tap = std::make_shared<X11KeyTap>();
        ASSERT_TRUE(tap->hasAccess()); // its connection is open
    });
    DesktopModel d(false, [&](Platform& p) { p.keyTap = tap; });
    FocusedXterm xterm("vx-refused-keycaps");
    ASSERT_TRUE(xterm.ok());
    xdotool({"key", "ctrl+alt+Tab"});
    ASSERT_TRUE(waitUntil([&] { return d.onStage("vx-refused-keycaps"); }, 15000)) << d.status();
    ASSERT_FALSE(d.model.settings().keysOn());
    const auto keycaps = [&]() -> const Keycaps& { return d.model.stageView()->keycaps(); };

    xdotool({"key", "ctrl+alt+n"}); // keycaps on
    EXPECT_TRUE(waitUntil([&] {
        return d.status() == "Showing shortcuts needs to listen to the keyboard, and this desktop session "
                             "doesn't allow it.";
    })) << d.status();
    EXPECT_TRUE(d.model.settings().keysOn());
    EXPECT_FALSE(d.model.keys().isWatching());
    const auto number = keycaps().number();
    xdotool({"key", "ctrl+alt+k"});
    settle(300);
    EXPECT_EQ(keycaps().number(), number);

    // The session allows it now: off and on again.
    refusing.setRefusing(false);
    xdotool({"key", "ctrl+alt+n"});
    ASSERT_TRUE(waitUntil([&] { return !d.model.settings().keysOn(); }));
    xdotool({"key", "ctrl+alt+n"});
    ASSERT_TRUE(waitUntil([&] { return d.model.keys().isWatching(); }));
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_TRUE(waitUntil([&] { return keycaps().text() == "Ctrl+Alt+K"; }))
        << keycaps().text().toStdString();
    EXPECT_TRUE(d.model.keys().isWatching());
}

TEST(HotkeysOnTheDesktop, TheRecordShortcutPressedTwiceQuicklyStartsOneTake) {
    DesktopModel d(/*uncoverStage=*/true);
    ASSERT_TRUE(d.model.hotkeysRegistered()) << d.status();
    ASSERT_TRUE(d.model.stageView());
    // The second press comes once the start is done, so nothing busy stands in its way.
    xdotool({"key", "ctrl+alt+r"});
    QElapsedTimer sincePress;
    sincePress.start();
    settle(120);
    ASSERT_TRUE(waitUntil([&] { return d.model.isRecording() && !d.model.recordingBusy(); })) << d.status();
    if (sincePress.elapsed() > 350) GTEST_SKIP() << "the start took too long to tell a double press";
    xdotool({"key", "ctrl+alt+r"});
    settle(1500); // the second press has long arrived
    EXPECT_TRUE(d.model.isRecording()) << d.status();
    EXPECT_FALSE(openSavePanel()) << "the second press ended the take";

    xdotool({"key", "ctrl+alt+r"});
    ASSERT_TRUE(waitUntil([] { return openSavePanel() != nullptr; }, 30000)) << d.status();
    QTemporaryDir saved;
    const QString movie = QDir(saved.path()).filePath("take.mov");
    ASSERT_TRUE(chooseInPanel(openSavePanel(), movie));
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(movie); }, 30000)) << d.status();
    EXPECT_FALSE(d.model.isRecording());
}
