// Start-up wiring of the stage model.
#include "core/AppModel.h"

#include "model/ShortcutStore.h"
#include "base/Defaults.h"
#include "privacy/PrivacyList.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"
#include "stage/overlays/PresenterOverlays.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vx {

namespace {

// Shown, not minimised, mapped and at least partly on some screen. A window on another virtual
// desktop is unmapped by the window manager, so it counts as not exposed.
bool inSight(const QWidget& window) {
    if (!window.isVisible() || window.isMinimized()) return false;
    if (const QWindow* handle = window.windowHandle()) {
        const QWindow::Visibility v = handle->visibility();
        if (v == QWindow::Hidden || v == QWindow::Minimized || !handle->isExposed()) return false;
    }
    const QRect frame = window.frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(frame)) return true;
    return false;
}

// Reports the stage window's moves, resizes, showing, hiding, minimising, change of screen and
// exposure. Lives as long as the window.
class StageWindowWatcher : public QObject {
public:
    // `report(resized)`.
    StageWindowWatcher(QWidget* window, std::function<void(bool)> report)
        : QObject(window), report_(std::move(report)) {
        window->installEventFilter(this);
        if (QWindow* handle = window->windowHandle()) {
            handle->installEventFilter(this);
            connect(handle, &QWindow::screenChanged, this, [this] { report_(false); });
        }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Resize:
            if (watched == parent()) report_(true);
            break;
        case QEvent::Move:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            if (watched == parent()) report_(false);
            break;
        case QEvent::Expose:
            if (watched != parent()) report_(false);
            break;
        default:
            break;
        }
        return false;
    }

private:
    std::function<void(bool)> report_;
};

} // namespace

void AppModel::start() {
    if (started_ || isSample()) return;
    started_ = true;
    const auto alive = lifetime_.token();
    // Every callback holds the model weakly and does nothing once it is gone.
    auto weak = [this, alive](auto fn) {
        return [this, alive, fn](auto&&... args) {
            if (alive) fn(this, std::forward<decltype(args)>(args)...);
        };
    };

    // Does nothing unless the build names a check-in address.
    services_.telemetry->start();

    previewControl_->start();

    // The media objects report on the main thread.
    engine_->onStop = weak([](AppModel* m, const CaptureError& e) { m->captureStopped(e); });
    engine_->onFirstFrame = weak([](AppModel* m) { m->firstFrame(); });
    recorder_->onFailure = weak([](AppModel* m, const QString& text) { m->recording_->recorderFailed(text); });
    keys_->onShortcut =
        weak([](AppModel* m, int keyCode, int modifiers) { m->showPressedKeys(keyCode, modifiers); });
    keys_->onRefused = weak([](AppModel* m) { m->keysRefused(); });
    connectCaptions();

    loadLastSetup();

    // The stage window around the capture engine's layer; it shows the cover's line the model
    // publishes.
    stage_ = std::make_unique<StageWindowController>(engine_->layer(), platform_);
    attachStageView(stage_->view);
    stageView_->onCameraMoved = weak([](AppModel* m, QPointF p) { m->cameraMoved(p.x(), p.y()); });
    camera_->onAspect = weak([](AppModel* m, double aspect) { m->cameraAspectChanged(aspect); });
    camera_->onFace = weak([](AppModel* m, QPointF p) { m->followFace(p.x(), p.y()); });
    camera_->onError =
        weak([](AppModel* m, const CameraError& e) { m->cameraControl_->failed(e.description()); });
    stage_->onCloseRequest = weak([](AppModel* m) { m->stageCloseRequested(); });
    stageView_->onCameraResized = weak([](AppModel* m, double size) { m->settings_->setCameraSize(size); });
    stageView_->onCameraZoomed = weak([](AppModel* m, double zoom) { m->settings_->setCameraZoom(zoom); });
    inkOverlay().ink()->setOnChange(weak([](AppModel* m) { m->updateOverlays(); }));

    stage_->setParked(settings_->stageHidden());
    stage_->setAspect(SettingsApplier::stageAspectFor(settings_->stageShape()));
    updateCoverText();
    stage_->setCoverText(coverText_);
    connect(this, &AppModel::changed, stage_.get(), [this](Property property) {
        if (property == Property::coverText) stage_->setCoverText(coverText_);
    });
    stage_->show();

    // Whether the stage window can be seen. Leaving the active desktop unmaps it, which Qt
    // reports as a change of exposure. The window never closes while the program runs (a close
    // request only takes everything off stage); hiding it counts as going out of sight.
    new StageWindowWatcher(stage_->window, weak([](AppModel* m, bool resized) {
                               if (resized)
                                   m->stageWindowResized();
                               else
                                   m->checkStageOutOfSight(false);
                           }));
    checkStageOutOfSight(false);
    previewControl_->update();

    // Store subscriptions arrive on a later turn of the main loop and see the new value.
    connect(guarded_.get(), &PrivacyList::willChange, this, &AppModel::privacyListChanged,
            Qt::QueuedConnection);
    connect(platform_.workspace.get(), &Workspace::applicationWillLaunch, this, &AppModel::appWillLaunch);
    connect(platform_.workspace.get(), &Workspace::applicationDidLaunch, this, &AppModel::appDidLaunch);
    connect(platform_.workspace.get(), &Workspace::applicationActivated, this, &AppModel::appActivated);
    // New windows are seen before they can show, so a guarded one is left out of the display.
    connect(platform_.launchWatch.get(), &LaunchWatch::windowCreated, this, &AppModel::windowCreated);
    loadPins();
    connectSetups();
    // A change of a binding or of `suspended` re-registers every hot key at once.
    shortcuts_->onChange = weak([](AppModel* m) { m->registerHotkeys(); });
    registerHotkeys();
    installEventMonitors();
    // Real changes of the settings are applied on a later turn of the main loop, all the changes of
    // one turn together (a dragged slider changes a setting many times a second).
    const auto applyQueued = weak([](AppModel* m) {
        m->settingsApplyQueued_ = false;
        m->settingsChanged();
    });
    const auto queueApply = [this, applyQueued] {
        if (settingsApplyQueued_) return;
        settingsApplyQueued_ = true;
        onMain(applyQueued);
    };
    connect(settings_.get(), &StageSettings::willChange, this, queueApply);
    // A picture decoded on the worker shows with the next apply.
    connect(settings_.get(), &StageSettings::picturesReady, this, queueApply);
    applySettings(); // also sets the main timer going
    spawn(reloadSources(), "source reload");
}

void AppModel::settingsChanged() {
    applySettings();
    sceneControl_->followSetup();
}

void AppModel::stageWindowResized() {
    previewControl_->stageResized();
}

void AppModel::privacyListChanged() {
    Q_EMIT willChange(Property::guarded);
    Q_EMIT changed(Property::guarded);
    sceneControl_->followSetup();
    updateTimer();
    spawn(reloadSources(), "source reload");
}

void AppModel::appActivated(const RunningApplication& application) {
    follow_->appActivated(application);
}

void AppModel::checkStageOutOfSight(bool closing) {
    if (!stage_) return;
    const bool out = closing || !inSight(*stage_->window);
    // Going out of sight only raises the notice; coming back starts the preview afresh.
    if (assign(Property::stageOutOfSight, stageOutOfSight_, out) && !out)
        spawn(previewControl_->restart(), "preview restart");
}

} // namespace vx
