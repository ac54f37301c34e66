#include "ui/settings/PrivacyTab.h"

#include "controls/Footnote.h"
#include "controls/MenuPlacement.h"
#include "controls/OptionCard.h"
#include "controls/PillButton.h"
#include "controls/SectionTitle.h"
#include "controls/SwitchRow.h"
#include "core/AppModel.h"
#include "platform/AppIdentity.h"
#include "privacy/PrivacyList.h"
#include "telemetry/UsageDataCard.h"
#include "ui/settings/AppPicker.h"
#include "ui/settings/PrivacyRows.h"
#include "ui/settings/PrivateBadgeCard.h"
#include "ui/settings/PrivateTabsCard.h"

#include <QMenu>
#include <QVBoxLayout>

namespace vx {

namespace {

const char* const kWhatItDoes[] = {
    "When you share a whole screen, these apps are left out of the picture: the audience sees what is behind "
    "them "
    "instead.",
    "Their windows aren't offered in the list, and the shortcut for the window you're in won't put them on "
    "stage.",
    "If one of them opens while a screen is on stage, the picture is held still until it has been left out.",
    "Private tabs are recognised by the title of the tab in front, in Safari, Chrome, Arc, Edge, Firefox, "
    "Brave and "
    "other common browsers. A site that doesn't put its name in the title can't be recognised.",
    "This covers what Velantrix shows. It can't hide a notification banner from another app, or anything you "
    "share "
    "directly from your meeting app.",
};

QWidget* stack(std::initializer_list<QWidget*> views, int spacing) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    for (QWidget* v : views)
        column->addWidget(v);
    return box;
}

} // namespace

PrivacyTab::PrivacyTab(AppModel& model, QWidget* parent)
    : QWidget(parent), model_(model), installed_(DesktopEntryIndex::system()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(new SectionTitle(QStringLiteral("Privacy guard"), this));

    AppModel* m = &model_;
    pauseSwitch_ = new SwitchRow(
        QStringLiteral("Pause the privacy guard for now"),
        Binding<bool>{[m] { return m->guardPaused(); }, [m](const bool& on) { m->setGuardPaused(on); },
                      [m](QObject* context, std::function<void()> onChange) {
                          QObject::connect(m, &AppModel::changed, context,
                                           [onChange = std::move(onChange)](AppModel::Property p) {
                                               if (p == AppModel::Property::guardPaused) onChange();
                                           });
                      }});
    pauseCard_ = new OptionCard(
        QStringLiteral("Pause"),
        stack({pauseSwitch_,
               new Footnote(QStringLiteral(
                   "For showing something on the list on purpose, such as an alert arriving in Slack. It "
                   "comes back on when you switch this off, or the next time Velantrix starts. You can "
                   "also give it a shortcut."))},
              6),
        this);
    column->addWidget(pauseCard_);
    column->addWidget(new OptionCard(QStringLiteral("Never on stage"), buildApps(), this));
    tabs_ = new PrivateTabsCard(model_);
    column->addWidget(new OptionCard(QStringLiteral("Private browser tabs"), tabs_, this));
    badge_ = new PrivateBadgeCard(model_.settings(), this);
    column->addWidget(badge_);
    auto* notes = new QWidget;
    auto* noteColumn = new QVBoxLayout(notes);
    noteColumn->setContentsMargins(0, 0, 0, 0);
    noteColumn->setSpacing(6);
    for (const char* text : kWhatItDoes)
        noteColumn->addWidget(new Footnote(QString::fromUtf8(text), notes));
    whatItDoes_ = new OptionCard(QStringLiteral("What it does"), notes, this);
    column->addWidget(whatItDoes_);
    if (model_.usageData().endpoint()) {
        column->addSpacing(8);
        column->addWidget(new SectionTitle(QStringLiteral("Usage data"), this));
        usage_ = new UsageDataCard(model_.usageData(), false, this);
        column->addWidget(usage_);
    }

    // One look at the running applications serves the rows and the candidates.
    connect(&model_.guarded(), &PrivacyList::changed, this, [this] {
        const std::vector<RunningApplication> running = runningApps();
        refreshApps(running);
        candidates_ = model_.guarded().runningCandidates(running);
    });
    // A new application is offered as soon as it has started.
    connect(&model_, &AppModel::applicationLaunched, this, [this] { refreshCandidates(); });
    refreshApps();
}

QWidget* PrivacyTab::buildApps() {
    appsEmpty_ =
        new Footnote(QStringLiteral("No apps yet. Add the ones your audience should never see, such as your "
                                    "messages, mail or password manager."));
    apps_ = new PrivacyRowList;
    addApp_ = privacyPill(
        QStringLiteral("Add an app"), QStringLiteral("plus"),
        QStringLiteral("Add an app to the privacy list"), [this] { openAddApp(); }, nullptr);
    auto* box = stack({appsEmpty_, apps_}, 9);
    static_cast<QVBoxLayout*>(box->layout())->addWidget(addApp_, 0, Qt::AlignLeading);
    return box;
}

void PrivacyTab::refreshApps(std::optional<std::vector<RunningApplication>> running) {
    PrivacyList& list = model_.guarded();
    pauseCard_->setVisible(!list.isEmpty());
    apps_->clear();
    // Icons of listed apps that have no desktop entry come from their running copies.
    if (!running && !list.apps().isEmpty()) running = runningApps();
    for (const GuardedApp& app : list.apps()) {
        apps_->add(new PrivacyRow(app.name, PrivacyList::appIcon(app.bundleID, *running, *installed_),
                                  QStringLiteral("app.dashed"), 0.5,
                                  [store = &list, id = app.bundleID] { store->removeApp(id); }));
    }
    appsEmpty_->setVisible(list.apps().isEmpty());
    apps_->setVisible(!list.apps().isEmpty());
}

std::vector<RunningApplication> PrivacyTab::runningApps() const {
    return model_.runningApplications();
}

void PrivacyTab::refreshCandidates() {
    candidates_ = model_.guarded().runningCandidates(runningApps());
}

void PrivacyTab::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    refreshCandidates();
}

void PrivacyTab::openAddApp() {
    if (addAppMenu_) addAppMenu_->deleteLater();
    addAppMenu_ = new QMenu(this);
    PrivacyList* list = &model_.guarded();
    for (const GuardedApp& app : candidates_) {
        QAction* item = addAppMenu_->addAction(menuText(app.name));
        connect(item, &QAction::triggered, this, [list, app] { list->addApp(app.bundleID, app.name); });
    }
    if (!candidates_.isEmpty()) addAppMenu_->addSeparator();
    QAction* choose = addAppMenu_->addAction(QStringLiteral("Choose from Applications…"));
    connect(choose, &QAction::triggered, this, [this] { chooseFromApplications(); });
    popUpUnder(addAppMenu_, addApp_, MenuEdge::leading);
}

void PrivacyTab::chooseFromApplications() {
    if (picker_) {
        picker_->raise();
        picker_->activateWindow();
        return;
    }
    PrivacyList* list = &model_.guarded();
    picker_ = new AppPicker(
        *installed_, [list](const QString& id, const QString& name) { list->addApp(id, name); }, window());
    picker_->open();
}

} // namespace vx
