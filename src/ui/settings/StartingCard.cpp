#include "ui/settings/StartingCard.h"

#include "base/Defaults.h"
#include "controls/Footnote.h"
#include "controls/SwitchRow.h"
#include "ui/settings/CardColumn.h"
#include "ui/settings/LoginItemModel.h"

namespace vx {

namespace {

Binding<bool> keepRunningBinding(std::shared_ptr<Defaults> standard) {
    return Binding<bool>{[standard] { return standard->boolValue(kKeepRunningKey).value_or(false); },
                         [standard](const bool& on) { standard->set(kKeepRunningKey, on); },
                         [standard](QObject* context, std::function<void()> onChange) {
                             QObject::connect(standard.get(), &Defaults::changed, context,
                                              [onChange = std::move(onChange)](const QString& key) {
                                                  if (key == kKeepRunningKey) onChange();
                                              });
                         }};
}

// The switch shows what the system reports; a change is asked of the system, never assumed.
Binding<bool> loginBinding(LoginItemModel* item) {
    if (!item) return Binding<bool>{[] { return false; }, [](const bool&) {}, {}};
    return Binding<bool>{[item] { return item->isOn(); }, [item](const bool& on) { item->setOn(on); },
                         [item](QObject* context, std::function<void()> onChange) {
                             QObject::connect(item, &LoginItemModel::isOnChanged, context,
                                              [onChange = std::move(onChange)] { onChange(); });
                         }};
}

} // namespace

QWidget* startingCard(StageSettings& settings, LoginItemModel* loginItem,
                      std::shared_ptr<Defaults> standard) {
    CardColumn card(settings);
    auto* login = card.addSwitch(QStringLiteral("Open Velantrix when I log in"), loginBinding(loginItem));
    login->setEnabled(loginItem != nullptr);
    if (loginItem) {
        Watch problemWatch = [loginItem](QObject* context, std::function<void()> onChange) {
            QObject::connect(loginItem, &LoginItemModel::problemChanged, context, std::move(onChange));
        };
        auto problem = [loginItem] { return loginItem->problem().value_or(QString()); };
        card.showWhile(card.addNote(problem, problemWatch), problemWatch,
                       [loginItem] { return loginItem->problem().has_value(); });
    }
    auto keepRunning = keepRunningBinding(std::move(standard));
    card.addSwitch(QStringLiteral("Keep running in the tray after Ctrl+Q"), keepRunning);
    card.addNote(
        [keepRunning] {
            return keepRunning.get()
                       ? QStringLiteral("Ctrl+Q closes the windows, while the stage and your shortcuts keep "
                                        "working. To quit, press Ctrl+Q twice, or click the power button in "
                                        "the Velantrix panel.")
                       : QStringLiteral("Ctrl+Q quits. Turn this on to keep the stage and your shortcuts "
                                        "working with only the tray icon showing.");
        },
        keepRunning.watch);
    card.addSwitch(QStringLiteral("Remember my setup"), VX_BIND(settings, rememberSetup, RememberSetup));
    card.addNote(QStringLiteral("The effects you had on come back, and the panel offers to put last time's "
                                "window and camera back. Nothing goes on stage until you say so."));
    return card.widget();
}

} // namespace vx
