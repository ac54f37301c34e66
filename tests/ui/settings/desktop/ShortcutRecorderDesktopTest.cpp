#include "base/Defaults.h"
#include "model/HotkeyCenter.h"
#include "model/ShortcutStore.h"
#include "model/StageSettings.h"
#include "model/StageSettingsEnums.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/settings/ShortcutsTab.h"

#include "controls/BrandField.h"
#include "ui/panel/ControlPanelView.h"
#include "ui/panel/SaveSceneButton.h"
#include "ui/panel/TransportRow.h"

#include <QAbstractButton>
#include <QDir>
#include <QScreen>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

namespace {
// A started model and its settings window, open on the shortcuts tab.
struct ShortcutsWindow {
    DesktopModel rig;
    AppModel& model = rig.model;
    std::shared_ptr<Defaults> defaults = [this] {
        auto d = model.platform().defaults->standard();
        d->set(SettingsView::kTabKey, QStringLiteral("shortcuts"));
        return d;
    }();
    SettingsView view{model, defaults};

    ShortcutRow* row(StageAction action) const {
        for (auto* r : view.findChild<ShortcutsTab*>()->rows())
            if (r->action() == action) return r;
        return nullptr;
    }
};
} // namespace

TEST(ShortcutRecorderOnTheDesktop, AGlobalShortcutIsRecordedInsteadOfRunAndTheHotKeysComeBack) {
    ShortcutsWindow w;
    AppModel& model = w.model;
    w.view.open({});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.view));

    ShortcutRow* spotlight = w.row(StageAction::spotlight);
    ASSERT_TRUE(spotlight);
    const bool zoomBefore = model.settings().zoomOn();

    // Ctrl+Alt+Z runs the zoom everywhere, except while a row records.
    spotlight->keyCap()->click();
    output("xdotool", {"key", "ctrl+alt+z"});
    ASSERT_TRUE(waitUntil([&] { return !spotlight->recording(); })) << "the key never reached the recorder";
    EXPECT_EQ(model.settings().zoomOn(), zoomBefore) << "the global shortcut ran while recording";
    const auto bound = model.shortcuts().bindings().value(rawValue(StageAction::spotlight));
    EXPECT_EQ(bound.modifiers, KeyCombo::control | KeyCombo::option);
    EXPECT_FALSE(model.shortcuts().bindings().contains(rawValue(StageAction::zoom)));

    // Recording over, the hot keys are registered again: the combination now runs the spotlight.
    ASSERT_TRUE(waitUntil([&] { return model.services().hotkeys->answered(); }));
    const bool spotlightBefore = model.settings().spotlightOn();
    output("xdotool", {"key", "ctrl+alt+z"});
    EXPECT_TRUE(waitUntil([&] { return model.settings().spotlightOn() != spotlightBefore; }))
        << "the hot keys did not come back after recording";
}

// A scene saved from the panel while the shortcuts tab is open: its number's row names it at once.
TEST(ShortcutRecorderOnTheDesktop, ASceneSavedFromThePanelIsNamedOnItsShortcutRow) {
    ShortcutsWindow w;
    AppModel& model = w.model;
    SettingsView& view = w.view;
    view.open({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ShortcutRow* scene1 = w.row(StageAction::scene1);
    ASSERT_TRUE(scene1);
    EXPECT_FALSE(scene1->detail());

    ControlPanelView panel(model, {}, true);
    panel.resize(ControlPanelView::kWidth, 900);
    panel.move(1400, 40);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    SaveSceneButton* save = panel.content()->transport()->saveScene();
    clickCentre(save);
    ASSERT_TRUE(waitUntil([&] { return save->naming(); })) << "the click never opened the popover";
    ASSERT_TRUE(waitUntil([&] { return save->field()->hasFocus(); }));
    xdotool({"type", "--delay", "20", "Intro"});
    xdotool({"key", "Return"});
    EXPECT_TRUE(waitUntil([&] { return scene1->detail() == QStringLiteral("Intro"); }))
        << "the row says " << scene1->detail().value_or("nothing").toStdString();
    EXPECT_EQ(scene1->keyCap()->accessibleName(), "Shortcut for Scene 1, Intro");

    view.raise();
    view.activateWindow();
    auto* scroll = qobject_cast<QScrollArea*>(view.tabs()->currentWidget());
    ASSERT_TRUE(scroll);
    scroll->ensureWidgetVisible(scene1);
    QTest::qWait(200);
    const QByteArray bin = qgetenv("VX_BINARY_DIR");
    QDir dir(bin.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(bin));
    dir.mkpath("test-output/settings");
    view.screen()->grabWindow(view.winId()).save(dir.filePath("test-output/settings/shortcuts-scene-desktop.png"));
}
