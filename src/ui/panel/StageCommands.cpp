#include "ui/panel/StageCommands.h"

#include "base/Async.h"
#include "controls/MenuText.h"
#include "core/AppModel.h"
#include "model/ShortcutStore.h"
#include "scenes/ProfileStore.h"
#include "scenes/SceneStore.h"

#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace vx {

namespace {
// An item titled with a name from the presenter: "&" shows as itself, not as a mnemonic, and a
// long name is cut so that the menu stays narrow enough for its key hints.
QString named(const QString& title) {
    return menuText(cutMenuTitle(title));
}
} // namespace

StageCommands::StageCommands(AppModel& model, Hooks hooks, QObject* parent)
    : QObject(parent), model_(model), hooks_(std::move(hooks)) {}

QString StageCommands::keyHint(StageAction action) const {
    const std::optional<KeyCombo> combo = model_.shortcuts().combo(action);
    if (!combo) return {};
    const KeyNames* names = model_.keyNames();
    // Only keys a menu could take as its own, written as the panel and the settings write them
    // (Qt's own text would say "Meta" for Super).
    if (!combo->keyboardShortcut(names)) return {};
    return combo->displayText(names);
}

QAction* StageCommands::add(QMenu& menu, const QString& title, std::optional<StageAction> key,
                            std::function<void()> action) const {
    // Text after a tab shows as the item's shortcut without registering one.
    const QString hint = key ? keyHint(*key) : QString();
    QAction* a = menu.addAction(hint.isEmpty() ? title : title + QLatin1Char('\t') + hint);
    if (action) QObject::connect(a, &QAction::triggered, &menu, std::move(action));
    return a;
}

QAction* StageCommands::addSwitch(QMenu& menu, const QString& title, bool on, std::optional<StageAction> key,
                                  std::function<void()> action) const {
    QAction* a = add(menu, title, key, std::move(action));
    a->setCheckable(true);
    a->setChecked(on);
    return a;
}

void StageCommands::fillStage(QMenu& menu) const {
    using A = StageAction;
    QPointer<AppModel> m(&model_);
    add(menu, QStringLiteral("Share This Screen"), A::shareScreen, [m] {
        if (m) spawn(m->shareScreenUnderPointer(), "share the screen under the pointer");
    });
    addSwitch(menu, QStringLiteral("Follow the Window I Switch To"), model_.following(), A::follow, [m] {
        if (m) m->toggleFollow();
    });
    add(menu, QStringLiteral("Next Source"), A::next, [m] {
        if (m) m->cycleSource(+1);
    });
    add(menu, QStringLiteral("Previous Source"), A::previous, [m] {
        if (m) m->cycleSource(-1);
    });
    menu.addSeparator();
    const bool onStage = model_.current().has_value();
    add(menu, model_.frozen() ? QStringLiteral("Unfreeze Picture") : QStringLiteral("Freeze Picture"),
        A::freeze,
        [m] {
            if (m) m->toggleFreeze();
        })
        ->setEnabled(onStage);
    add(menu, QStringLiteral("Take Everything Off Stage"), A::stop, [m] {
        if (m) spawn(m->takeEverythingOffStage(), "take everything off stage");
    })->setEnabled(onStage);

    const SceneStore& store = model_.scenes();
    const QList<StageScene> scenes = store.scenes().mid(0, SceneStore::kMaxScenes);
    if (!scenes.isEmpty()) menu.addSeparator();
    // Each item stands for its scene's number, as the shortcut does.
    for (int i = 0; i < scenes.size(); ++i) {
        const int slot = store.number(i) - 1;
        add(menu, named(QStringLiteral("Scene: ") + scenes[i].name), StageAction(int(A::scene1) + slot),
            [m, slot] {
                if (m) m->applySceneSlot(slot);
            });
    }

    const ProfileStore& profileStore = model_.profiles();
    const QList<DemoProfile>& profiles = profileStore.profiles();
    if (profiles.size() < 2) return;
    menu.addSeparator();
    QMenu* sub = menu.addMenu(named(QStringLiteral("Profile: ") + profileStore.active().name));
    for (int i = 0; i < profiles.size(); ++i) {
        const QUuid id = profiles[i].id;
        const int slot = profileStore.number(i) - 1;
        add(*sub, named(profiles[i].name),
            slot < 4 ? std::optional(StageAction(int(A::profile1) + slot)) : std::nullopt, [m, id] {
                if (m) m->switchProfile(id);
            });
    }
}

void StageCommands::fillEffects(QMenu& menu) const {
    using A = StageAction;
    QPointer<AppModel> m(&model_);
    StageSettings& s = model_.settings();
    QPointer<StageSettings> ps(&s);
    addSwitch(menu, QStringLiteral("Camera"), s.cameraOn(), A::camera, [ps] {
        if (ps) ps->setCameraOn(!ps->cameraOn());
    });
    add(menu, s.soloOn() ? QStringLiteral("Back to the Picture") : QStringLiteral("Just Me"), A::solo, [m] {
        if (m) m->toggleSolo();
    });
    add(menu, QStringLiteral("Camera to the Next Corner"), A::cameraCorner, [m] {
        if (m) m->nextCameraCorner();
    });
    add(menu, QStringLiteral("Next Camera Shape"), A::cameraShape, [m] {
        if (m) m->nextCameraShape();
    });
    menu.addSeparator();
    // Switches written directly.
    const struct {
        const char* title;
        A action;
        bool (StageSettings::*get)() const;
        void (StageSettings::*set)(bool);
    } direct[] = {
        {"Spotlight", A::spotlight, &StageSettings::spotlightOn, &StageSettings::setSpotlightOn},
        {"Click Highlight", A::halo, &StageSettings::haloOn, &StageSettings::setHaloOn},
        {"Text on Stage", A::text, &StageSettings::textOn, &StageSettings::setTextOn},
    };
    for (const auto& d : direct)
        addSwitch(menu, QString::fromLatin1(d.title), (s.*d.get)(), d.action, [ps, get = d.get, set = d.set] {
            if (ps) ((*ps).*set)(!((*ps).*get)());
        });
    // Switches whose shortcut's operation does the work that goes with them.
    const struct {
        const char* title;
        A action;
        bool (StageSettings::*get)() const;
    } performed[] = {
        {"Live Captions", A::liveCaptions, &StageSettings::liveCaptionsOn},
        {"Show Keys", A::keys, &StageSettings::keysOn},
        {"Quiet Mode", A::quiet, &StageSettings::quietOn},
    };
    for (const auto& p : performed)
        addSwitch(menu, QString::fromLatin1(p.title), (s.*p.get)(), p.action, [m, action = p.action] {
            if (m) m->perform(action);
        });
    menu.addSeparator();
    add(menu, QStringLiteral("Clear Effects"), A::clear, [m] {
        if (m) m->clearEffects();
    });
}

void StageCommands::fillWindow(QMenu& menu) const {
    QPointer<AppModel> m(&model_);
    const bool hidden = model_.settings().stageHidden();
    add(menu,
        hidden ? QStringLiteral("Show My View of the Stage") : QStringLiteral("Cover My View of the Stage"),
        std::nullopt, [m] {
            if (m) m->settings().setStageHidden(!m->settings().stageHidden());
        });
    add(menu, QStringLiteral("Put Stage Window First in Share List"), StageAction::readyToShare, [m] {
        if (m) m->bringStageForward();
    });
}

void StageCommands::fillHelp(QMenu& menu) const {
    QAction* welcome = add(menu, QStringLiteral("Show the Welcome Guide"), std::nullopt, hooks_.showWelcome);
    welcome->setEnabled(bool(hooks_.showWelcome));
    const QUrl url(hooks_.supportAddress, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return;
    add(menu, QStringLiteral("Velantrix Support"), std::nullopt, [open = hooks_.openAddress, url] {
        if (open)
            open(url.toString());
        else
            QDesktopServices::openUrl(url);
    });
}

void StageCommands::fillApplication(QMenu& menu) const {
    // An item whose part of the program is missing shows disabled.
    auto item = [&](const QString& title, const std::function<void()>& hook, const QKeySequence& keys = {}) {
        QAction* a = add(menu, title, std::nullopt, hook);
        a->setShortcut(keys);
        a->setEnabled(bool(hook));
    };
    item(QStringLiteral("About Velantrix"), hooks_.about);
    item(QStringLiteral("Check for Updates…"), hooks_.checkForUpdates);
    menu.addSeparator();
    item(QStringLiteral("Settings…"), hooks_.openSettings, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    menu.addSeparator();
    item(QStringLiteral("Quit Velantrix"), hooks_.quit, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

QMenu* StageCommands::refilled(const QString& title, void (StageCommands::*fill)(QMenu&) const,
                               QWidget* parent) {
    auto* menu = new QMenu(title, parent);
    connect(menu, &QMenu::aboutToShow, menu, [this, menu, fill] {
        menu->clear();
        (this->*fill)(*menu);
    });
    // Filled once now, so the items exist (and answer keyboard navigation) before the first opening.
    (this->*fill)(*menu);
    return menu;
}

QMenuBar* StageCommands::makeMenuBar(QWidget* parent) {
    auto* bar = new QMenuBar(parent);
    bar->addMenu(refilled(QStringLiteral("Velantrix"), &StageCommands::fillApplication, bar));
    bar->addMenu(refilled(QStringLiteral("Stage"), &StageCommands::fillStage, bar));
    bar->addMenu(refilled(QStringLiteral("Effects"), &StageCommands::fillEffects, bar));
    bar->addMenu(refilled(QStringLiteral("Window"), &StageCommands::fillWindow, bar));
    bar->addMenu(refilled(QStringLiteral("Help"), &StageCommands::fillHelp, bar));
    return bar;
}

void StageCommands::addSubmenus(QMenu& menu) {
    menu.addMenu(refilled(QStringLiteral("Stage"), &StageCommands::fillStage, &menu));
    menu.addMenu(refilled(QStringLiteral("Effects"), &StageCommands::fillEffects, &menu));
}

} // namespace vx
