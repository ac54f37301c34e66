#include "base/Defaults.h"
#include "model/ShortcutStore.h"
#include "model/StageSettings.h"
#include "model/StageSettingsEnums.h"
#include "ui/settings/SettingsView.h"
#include "ui/settings/ShortcutRow.h"
#include "ui/settings/ShortcutsTab.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "support/DesktopKit.h"
#include "support/DesktopModel.h"

using namespace vx;
using namespace vx::desktoptest;

TEST(ShortcutRecorderOnTheDesktop, AGlobalShortcutIsRecordedInsteadOfRunAndTheHotKeysComeBack) {
    DesktopModel rig;
    AppModel& model = rig.model;
    auto defaults = model.platform().defaults->standard();
    defaults->set(SettingsView::kTabKey, QStringLiteral("shortcuts"));
    SettingsView view(model, defaults);
    view.open({});
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

    ShortcutRow* spotlight = nullptr;
    for (auto* r : view.findChild<ShortcutsTab*>()->rows())
        if (r->action() == StageAction::spotlight) spotlight = r;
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
    const bool spotlightBefore = model.settings().spotlightOn();
    output("xdotool", {"key", "ctrl+alt+z"});
    EXPECT_TRUE(waitUntil([&] { return model.settings().spotlightOn() != spotlightBefore; }))
        << "the hot keys did not come back after recording";
}
