// Start-up wiring of the stage model.
#include "AppModel.h"

#include "core/ShortcutStore.h"
#include "platform/Defaults.h"
#include "privacy/PrivacyList.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "telemetry/Telemetry.h"

namespace vx {

namespace {
QSizeF aspectOf(StageSettings::StageShape shape) {
    switch (shape) {
    case StageSettings::StageShape::wide:
        return {16, 9};
    case StageSettings::StageShape::laptop:
        return {16, 10};
    case StageSettings::StageShape::classic:
        return {4, 3};
    }
    return {16, 9};
}
} // namespace

void AppModel::start() {
    if (started_ || isSample) return;
    started_ = true;
    std::weak_ptr<bool> alive = alive_;

    previewLayer_->setContentsGravity(ContentsGravity::resizeAspect);
    previewLayer_->setBackgroundColor(Qt::black);

    keys_->onShortcut = [this, alive](int keyCode, int modifiers) {
        if (!alive.expired()) showPressedKeys(keyCode, modifiers);
    };

    // The stage window around the capture engine's layer.
    stage_ = std::make_unique<StageWindowController>(engine_->layer, platform_);
    stageView_ = stage_->view;
    stage_->onCloseRequest = [this, alive] {
        if (!alive.expired()) spawn(takeOffStage(true), "take off stage");
    };
    if (stage_->parked != settings_->stageHidden()) {
        stage_->parked = settings_->stageHidden();
        stage_->updateCover();
    }
    const QSizeF aspect = aspectOf(settings_->stageShape());
    if (stage_->aspect != aspect) {
        stage_->aspect = aspect;
        stage_->applyAspect();
    }
    stage_->coverText = audienceLine();
    stage_->coverDetail->setText(audienceLine());
    stage_->show();

    // Store subscriptions arrive on a later turn of the main loop and see the new value.
    connect(guarded_.get(), &PrivacyList::willChange, this, &AppModel::privacyListChanged, Qt::QueuedConnection);
    if (platform_.workspace) {
        connect(platform_.workspace.get(), &Workspace::applicationWillLaunch, this, &AppModel::guardedAppLaunched);
        connect(platform_.workspace.get(), &Workspace::applicationDidLaunch, this, &AppModel::guardedAppLaunched);
    }
    loadPins();
    // A change of a binding or of `suspended` re-registers every hot key at once.
    shortcuts_->onChange = [this, alive] {
        if (!alive.expired()) registerHotkeys();
    };
    registerHotkeys();
    installEventMonitors();
    updateTimer();
    spawn(reloadSources(), "source reload");
}

void AppModel::loadPins() {
    const auto data = appDefaults_->dataValue(QStringLiteral("pins"));
    if (!data) return;
    if (auto pins = decodePins(*data)) setPins(*pins);
}

void AppModel::privacyListChanged() {
    Q_EMIT willChange();
    Q_EMIT changed();
    updateTimer();
    spawn(reloadSources(), "source reload");
}

void AppModel::guardedAppLaunched(const RunningApplication& application) {
    if (!isGuardedApp(application.appId)) return;
    spawn(reloadSources(), "source reload");
}

} // namespace vx
