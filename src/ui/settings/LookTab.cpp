#include "ui/settings/LookTab.h"

#include "base/Async.h"
#include "controls/OptionCard.h"
#include "controls/SectionTitle.h"
#include "controls/SettingBinding.h"
#include "core/AppModel.h"
#include "ui/settings/CameraCard.h"
#include "ui/settings/CaptionsCard.h"
#include "ui/settings/HoldMusicCard.h"
#include "ui/settings/IdleScreenCard.h"
#include "ui/settings/LoginItemModel.h"
#include "ui/settings/PositionPicker.h"
#include "ui/settings/PresenterCard.h"
#include "ui/settings/ProfilesCard.h"
#include "ui/settings/SoundCard.h"
#include "ui/settings/StageCards.h"
#include "ui/settings/StartingCard.h"
#include "ui/settings/TransitionCard.h"

#include <QShowEvent>
#include <QVBoxLayout>

namespace vx {

LookTab::LookTab(AppModel& model, std::shared_ptr<Defaults> standard,
                 std::unique_ptr<LoginItemModel> loginItem, QWidget* parent)
    : QWidget(parent), model_(model), loginItem_(std::move(loginItem)),
      microphones_(std::make_shared<DeviceList>()) {
    setObjectName(QStringLiteral("LookTab"));
    StageSettings& s = model.settings();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto section = [&](const QString& title) {
        if (column->count() > 0) column->addSpacing(8);
        column->addWidget(new SectionTitle(title, this));
    };
    auto card = [&](const QString& title, QWidget* content) {
        column->addWidget(new OptionCard(title, content, this));
    };

    section(QStringLiteral("Starting up"));
    card(QStringLiteral("Starting and quitting"), startingCard(s, loginItem_.get(), std::move(standard)));
    section(QStringLiteral("Demo profiles"));
    column->addWidget(new ProfilesCard(model, this));
    section(QStringLiteral("Camera"));
    card(QStringLiteral("Which camera"), cameraCard(model));
    section(QStringLiteral("Recording"));
    card(QStringLiteral("Sound"),
         soundCard(s, microphones_, [this](QObject* context, std::function<void()> onChange) {
             connect(this, &LookTab::microphonesLoaded, context, std::move(onChange));
         }));
    section(QStringLiteral("Live captions"));
    card(QStringLiteral("What's said, on stage"), captionsCard(model));
    section(QStringLiteral("When nothing is on stage"));
    column->addWidget(new IdleScreenCard(model, this));
    column->addWidget(new PresenterCard(model, this));
    column->addWidget(new HoldMusicCard(model, this));
    section(QStringLiteral("Stage"));
    card(QStringLiteral("On my own screen"), glowCard(s));
    card(QStringLiteral("Meetings"), meetingsCard(s));
    card(QStringLiteral("Notifications"), notificationsCard(s));
    card(QStringLiteral("Changing what's on stage"),
         transitionCard(s, new NameTagSpotPicker(settingBinding<StageSettings::NameTagSpot>(
                               &s, StageSettings::Setting::nameTagSpot, &StageSettings::nameTagSpot,
                               &StageSettings::setNameTagSpot))));
    card(QStringLiteral("Shape"), shapeCard(s));
    card(QStringLiteral("Windows of another shape"), fitCard(s));
    card(QStringLiteral("Around the picture"), backdropCard(s));
    card(QStringLiteral("Smoothness"), smoothnessCard(s));
    // Cards keep their own height; any room left stays below them.
    column->addStretch(1);

    spawn(loadMicrophones(), "microphone list");
}

LookTab::~LookTab() = default;

QCoro::Task<void> LookTab::loadMicrophones() {
    const auto alive = lifetime_.token();
    const QList<AudioDevice> found = co_await model_.recorder().availableMicrophones();
    if (!alive) co_return;
    microphones_->clear();
    for (const AudioDevice& device : found)
        microphones_->emplace_back(device.id, device.name);
    Q_EMIT microphonesLoaded();
}

void LookTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    model_.refreshCameras();
    if (loginItem_) loginItem_->refresh();
}

void LookTab::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    if (model_.musicPreviewing()) model_.toggleMusicPreview();
}

} // namespace vx
