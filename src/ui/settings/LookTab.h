#pragma once
#include "base/Lifetime.h"
#include "base/Async.h"
#include "ui/settings/LoginItemModel.h"
#include "ui/settings/MenuField.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace vx {

class AppModel;
class Defaults;

// The settings window's first tab: one column of option cards under section titles, every
// control reading and writing its setting directly. Each time it is shown it lists the cameras
// again and re-reads the login item; each time it is hidden it ends a hold-music preview.
class LookTab : public QWidget {
    Q_OBJECT
public:
    using MakeLoginItem = std::function<std::unique_ptr<LoginItemModel>()>;

    // `standard`: the standard user defaults ("keepRunningOnQuit"). `loginItem` null: this build
    // has no login item and its switch stays off and disabled.
    LookTab(AppModel& model, std::shared_ptr<Defaults> standard, std::unique_ptr<LoginItemModel> loginItem,
            QWidget* parent = nullptr);
    ~LookTab() override;

    LoginItemModel* loginItem() const { return loginItem_.get(); }
    // The microphones found when the tab was made; empty until the search answers.
    const DeviceList& microphones() const { return *microphones_; }

Q_SIGNALS:
    void microphonesLoaded();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<void> loadMicrophones();

    AppModel& model_;
    std::unique_ptr<LoginItemModel> loginItem_;
    std::shared_ptr<DeviceList> microphones_;
    Lifetime lifetime_;
};

} // namespace vx
