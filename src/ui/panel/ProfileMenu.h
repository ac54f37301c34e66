#pragma once
#include "ui/panel/PanelHooks.h"

#include <QString>
#include <functional>

class QMenu;

namespace vx {

class AppModel;

// The demo profiles as menu items: one per profile in the store's order, the active one marked
// with a check mark, then a divider and "Manage Profiles…", which runs `manage` (disabled when
// `manage` is empty). Choosing a profile switches to it.
void fillProfileMenu(QMenu& menu, AppModel& model, const std::function<void()>& manage);

// Adds "Profile: " and the active profile's name to `menu`, holding fillProfileMenu's items.
QMenu* addProfileSubmenu(QMenu& menu, AppModel& model, const std::function<void()>& manage);

// What "Manage Profiles…" runs: the panel's way to open the settings window, or nothing (the item
// then shows disabled) when there is no settings window to open.
std::function<void()> profileManager(const PanelContext& context);

// "Profile: " followed by the active profile's name.
QString profileSubmenuTitle(const AppModel& model);

} // namespace vx
