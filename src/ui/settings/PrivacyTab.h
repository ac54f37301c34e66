#pragma once
#include "platform/ShareableContent.h"
#include "privacy/GuardedApp.h"
#include "ui/settings/AppPicker.h"

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class AppModel;
class Footnote;
class OptionCard;
class PillButton;
class PrivacyRowList;
class PrivateBadgeCard;
class PrivateTabsCard;
class SwitchRow;
class UsageDataCard;

// The settings window's page for the privacy guard: pause it, the applications never on stage,
// the private browser tabs, the private-window badge, what the guard does and, when the program
// has a check-in address, usage data. Every change goes through the privacy list or the model.
class PrivacyTab : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyTab(AppModel& model, QWidget* parent = nullptr);

    // The running applications the "Add an app" menu offers, as last refreshed.
    const QList<GuardedApp>& candidates() const { return candidates_; }
    void refreshCandidates();
    // The installed applications "Choose from Applications…" offers; the system's by default.
    void setInstalledApps(std::shared_ptr<const DesktopEntryIndex> entries) {
        installed_ = std::move(entries);
    }

    OptionCard* pauseCard() const { return pauseCard_; }
    SwitchRow* pauseSwitch() const { return pauseSwitch_; }
    PrivacyRowList* appsList() const { return apps_; }
    Footnote* appsEmpty() const { return appsEmpty_; }
    PillButton* addAppButton() const { return addApp_; }
    QMenu* addAppMenu() const { return addAppMenu_; }
    AppPicker* appPicker() const { return picker_; }
    PrivateTabsCard* tabsCard() const { return tabs_; }
    PrivateBadgeCard* badgeCard() const { return badge_; }
    OptionCard* whatItDoesCard() const { return whatItDoes_; }
    UsageDataCard* usageCard() const { return usage_; }

    void openAddApp();
    void chooseFromApplications();

protected:
    void showEvent(QShowEvent*) override;

private:
    QWidget* buildApps();
    // `running`: the running applications when already listed; read here only when needed.
    void refreshApps(std::optional<std::vector<RunningApplication>> running = std::nullopt);
    std::vector<RunningApplication> runningApps() const;
    AppModel& model_;
    std::shared_ptr<const DesktopEntryIndex> installed_;
    QList<GuardedApp> candidates_;
    OptionCard* pauseCard_;
    SwitchRow* pauseSwitch_;
    PrivacyRowList* apps_ = nullptr;
    Footnote* appsEmpty_ = nullptr;
    PillButton* addApp_ = nullptr;
    QPointer<QMenu> addAppMenu_;
    QPointer<AppPicker> picker_;
    PrivateTabsCard* tabs_;
    PrivateBadgeCard* badge_;
    OptionCard* whatItDoes_;
    UsageDataCard* usage_ = nullptr;
};

} // namespace vx
