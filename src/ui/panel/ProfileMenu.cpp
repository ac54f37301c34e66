#include "ui/panel/ProfileMenu.h"

#include "controls/SymbolIcon.h"
#include "core/AppModel.h"
#include "scenes/ProfileStore.h"
#include "ui/panel/PanelHeader.h"

#include <QMenu>
#include <QPointer>

namespace vx {

void fillProfileMenu(QMenu& menu, AppModel& model, const std::function<void()>& manage) {
    const ProfileStore& store = model.profiles();
    QPointer<AppModel> m(&model);
    const QIcon check = SymbolIcon::icon(QStringLiteral("checkmark"), menu.palette().color(QPalette::Text));
    for (const DemoProfile& profile : store.profiles()) {
        QAction* item = menu.addAction(menuText(profile.name));
        if (profile.id == store.activeID()) item->setIcon(check);
        QObject::connect(item, &QAction::triggered, &menu, [m, id = profile.id] {
            if (m) m->switchProfile(id);
        });
    }
    menu.addSeparator();
    QAction* manageItem = menu.addAction(QStringLiteral("Manage Profiles…"));
    if (manage)
        QObject::connect(manageItem, &QAction::triggered, &menu, manage);
    else
        manageItem->setEnabled(false);
}

std::function<void()> profileManager(const PanelContext& context) {
    return context.hooks.manageProfiles || context.hooks.openSettings ? context.manageProfilesFromPanel
                                                                    : std::function<void()>();
}

QString profileSubmenuTitle(const AppModel& model) {
    return QStringLiteral("Profile: ") + model.profiles().active().name;
}

QMenu* addProfileSubmenu(QMenu& menu, AppModel& model, const std::function<void()>& manage) {
    QMenu* sub = menu.addMenu(menuText(profileSubmenuTitle(model)));
    fillProfileMenu(*sub, model, manage);
    return sub;
}

} // namespace vx
