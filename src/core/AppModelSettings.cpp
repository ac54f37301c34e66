// Applying the settings to everything that shows them.
#include "core/AppModel.h"
#include "core/ModelTexts.h"

#include "idle/HoldMusic.h"
#include "base/Defaults.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/StageWindowController.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

namespace vx {

namespace {

QColor backdropColour(StageSettings::Backdrop backdrop) {
    switch (backdrop) {
    case StageSettings::Backdrop::midnight:
        return QColor::fromRgbF(0.055f, 0.055f, 0.085f, 1);
    case StageSettings::Backdrop::graphite:
        return QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1);
    case StageSettings::Backdrop::white:
        return Qt::white;
    case StageSettings::Backdrop::black:
    case StageSettings::Backdrop::blurred: // the blurred picture is drawn over black
        return Qt::black;
    }
    return Qt::black;
}

const QString kKeysRefused = QStringLiteral(
    "Showing shortcuts needs to listen to the keyboard, and this desktop session doesn't allow it.");

} // namespace

QSizeF AppModel::stageAspectFor(StageSettings::StageShape shape) {
    switch (shape) {
    case StageSettings::StageShape::laptop:
        return {16, 10};
    case StageSettings::StageShape::classic:
        return {4, 3};
    case StageSettings::StageShape::wide:
        break;
    }
    return {16, 9};
}

void AppModel::applySettings() {
    if (!stageView_) return;
    ++settingsApplied;
    StageView& v = *stageView_;
    StageSettings& s = *settings_;

    // Spotlight and click rings.
    v.spotlightRadius = s.spotlightRadius();
    v.dimStrength = s.spotlightDim();
    v.haloColor = haloColor(s.haloColor());
    v.updateSpotlight(false);
    v.spotlightOn = s.spotlightOn();
    v.haloOn = s.haloOn();
    v.updateSpotlight(true);

    // Zoom.
    if (v.zoomLevel != s.zoomLevel()) {
        v.zoomLevel = s.zoomLevel();
        v.updateZoom(false, 0.25);
    }
    if (v.zoomOn != s.zoomOn()) {
        v.zoomOn = s.zoomOn();
        v.updateZoom(true, 0.25);
    }

    // Drawing; the canvas hands tool, colour and fading on to its mirror.
    InkCanvas& ink = stageInk();
    ink.setTool(s.drawTool());
    ink.setColor(haloColor(s.drawColor()));
    ink.setFadeAfter(s.drawFadeSeconds());
    ink.setTidiesShapes(s.drawTidy());
    if (!s.drawOnScreen())
        ink.setMirror(nullptr);
    else if (!ink.mirror())
        ink.setMirror(inkOverlay_->ink());
    if (!s.drawOn()) ink.draw(std::nullopt);

    // Camera bubble.
    v.cameraCorner = s.cameraCorner();
    v.setCameraCustom(s.cameraCustom());
    v.cameraShape = s.cameraShape();
    v.layoutCamera(true);
    v.setCameraSize(s.cameraSize());
    v.cameraZoomSetting = s.cameraZoom();
    v.setCameraZoom(s.cameraZoom());
    v.cameraMirrored = s.cameraMirror();
    v.placeCameraVideo(false);
    camera_->setTracksFace(s.cameraCentre());
    if (!s.cameraCentre() && v.cameraFocus != QPointF(0.5, 0.5)) {
        v.cameraFocus = QPointF(0.5, 0.5);
        v.placeCameraVideo(true);
    }
    v.setCameraBorder(s.cameraBorder());
    v.setCameraShadow(s.cameraShadow());
    if (v.cameraBackground != s.cameraBackground()) {
        v.cameraBackground = s.cameraBackground();
        v.layoutCamera(false);
    }
    camera_->setBackgroundMode(s.cameraBackground());
    if (s.cameraBackground() == StageSettings::CameraBackground::off) camera_->clearProcessed();
    v.cameraSolo = s.soloOn() && s.cameraOn();
    v.layoutCamera(true);

    // Text line.
    v.caption = s.stageText();
    v.captionOn = s.textOn();
    v.layoutCaptions();

    // Idle screen, laid out once without implicit animations.
    v.idleTitle = s.idleTitle();
    coverText_ = audienceLine();
    if (stage_) {
        stage_->coverText = coverText_;
        stage_->coverDetail->setText(coverText_);
    }
    v.idleSubtitle = s.idleSubtitle();
    v.idleImage = s.idleLogoImage().value_or(QImage());
    v.idleLogoHidden = s.idleLogo() == StageSettings::IdleLogo::none;
    v.idleBackground = s.backgroundImage().value_or(QImage());
    const auto backgroundFile = s.isMovie() ? s.backgroundURL() : std::nullopt;
    v.idleBackgroundVideo =
        backgroundFile ? std::optional(QUrl::fromLocalFile(*backgroundFile)) : std::nullopt;
    v.idleBackgroundShade = s.builtinBackgroundID() ? 0.12 : 0.38;
    v.presenter = updatePresenterCard();
    v.presenterSpot = s.presenterSpot();
    v.countdownTitle = s.countdownTitle();
    withoutActions([&] {
        v.idleScrim->setBackgroundColor(QColor::fromRgbF(0, 0, 0, float(v.idleBackgroundShade)));
        v.layoutIdleScreen();
    });

    // Hold music: a new track moves the music there; a new volume alone never restarts it.
    music_->volume = s.musicVolume();
    if (music_->isPlaying && music_->url != s.musicURL()) updateMusic();

    // Backdrop, fill and transitions.
    v.setBackdrop(backdropColour(s.backdrop()));
    const bool blurred = s.backdrop() == StageSettings::Backdrop::blurred;
    if (v.blurredBackdrop != blurred) {
        v.blurredBackdrop = blurred;
        v.updateBackdropBlur();
    }
    v.setFill(s.fillStage());
    v.transition = s.transition();
    v.transitionChanged();
    v.transitionTime = s.transitionTime();
    v.transitionMotion = s.transitionMotion();
    v.transitionDirection = s.transitionDirection();
    v.transitionBlur = s.transitionBlur();

    // Name tag.
    v.setNameTagSpot(s.nameTagSpot());
    v.setNameTagSize(s.nameTagSize());
    if (!s.nameTagOn()) hideNameTag();

    updateKeycaps();
    applyQuiet();
    updateCaptions();

    // The stage window.
    if (stage_) {
        const QSizeF aspect = stageAspectFor(s.stageShape());
        if (stage_->aspect != aspect) {
            stage_->aspect = aspect;
            stage_->applyAspect();
        }
        if (stage_->parked != s.stageHidden()) {
            stage_->parked = s.stageHidden();
            stage_->updateCover();
        }
    }

    camera_->setMirrored(s.cameraMirror());
    if (engine_->frameRate != s.frameRate()) {
        engine_->frameRate = int(s.frameRate());
        spawn(engine_->reconfigure(), "capture reconfiguration");
    }
    applyCamera();
    updateTimer();
}

void AppModel::applyCamera() {
    StageSettings& s = *settings_;
    const bool deviceChanged = s.cameraOn() && cameraRunning && cameraDeviceInUse != s.cameraDeviceID();
    if (cameraRunning != s.cameraOn() || deviceChanged) {
        cameraRunning = s.cameraOn();
        saveLastSetup();
        if (s.cameraOn()) {
            cameraDeviceInUse = s.cameraDeviceID();
            spawn(startCamera(), "camera start");
            return;
        }
        camera_->stop();
        if (stageView_ && stageView_->cameraPreview()) stageView_->setCameraPreview(nullptr);
        if (s.soloOn()) s.setSoloOn(false);
        return;
    }
    if (cameraRunning && stageView_) stageView_->setCameraPreview(cameraPicture());
}

Layer::Ptr AppModel::cameraPicture() const {
    return camera_->backgroundMode() != StageSettings::CameraBackground::off ? camera_->processedLayer
                                                                             : camera_->previewLayer;
}

QCoro::Task<> AppModel::startCamera() {
    std::weak_ptr<bool> alive = alive_;
    QString failure;
    try {
        co_await camera_->start(settings_->cameraDeviceID());
    } catch (const CameraError& e) {
        failure = e.description();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (alive.expired()) co_return;
    if (!failure.isEmpty()) {
        setErrorMessage(failure);
        cameraRunning = false;
        settings_->setCameraOn(false);
        co_return;
    }
    // Switched off while the camera was starting.
    if (!settings_->cameraOn()) {
        camera_->stop();
        co_return;
    }
    if (stageView_) stageView_->setCameraPreview(cameraPicture());
    QList<CameraDevice> devices;
    for (const auto& d : camera_->availableCameras())
        devices << CameraDevice{d.id, d.name};
    assign(cameras_, std::move(devices));
}

std::optional<StageView::Presenter> AppModel::updatePresenterCard() const {
    const StageSettings& s = *settings_;
    if (!s.presenterOn()) return std::nullopt;
    StageView::Presenter card;
    card.name = s.presenterName().trimmed();
    QStringList detail;
    for (const QString& part : {s.presenterTitle().trimmed(), s.presenterCompany().trimmed()})
        if (!part.isEmpty()) detail << part;
    card.detail = detail.join(QStringLiteral(" \u00b7 "));
    card.photo = settings_->presenterPhotoCropped().value_or(QImage());
    card.logo = settings_->presenterLogo().value_or(QImage());
    if (card.name.isEmpty() && card.detail.isEmpty() && card.photo.isNull() && card.logo.isNull())
        return std::nullopt;
    return card;
}

void AppModel::updateKeycaps() {
    const bool allowed = platform_.permissions->inputMonitoringAllowed();
    if (allowed != keysAllowed_) assign(keysAllowed_, allowed);
    const bool on = settings_->keysOn();
    // Tried again at every apply until it succeeds.
    if (on && !keys_->isWatching()) {
        if (!keys_->start() && settings_->keysOn()) setErrorMessage(kKeysRefused);
    }
    if (!on && keys_->isWatching()) keys_->stop();
    if (!on) hideKeycaps();
}

void AppModel::hideKeycaps() {
    if (!stageView_) return;
    ++stageView_->keysNumber;
    if (stageView_->keysBox->opacity() != 0)
        animateChanges(0.4, TimingCurve::linear(), [&] { stageView_->keysBox->setOpacity(0); });
}

void AppModel::applyQuiet() {
    if (settings_->quietOn() == quietApplied) return;
    quietApplied = settings_->quietOn();
    if (current_ && current_->display()) spawn(recaptureDisplay(*current_->display()), "display recapture");
}

QCoro::Task<> AppModel::recaptureDisplay(CaptureDisplay display) {
    const ContentFilter filter = displayFilter(display);
    std::weak_ptr<bool> alive = alive_;
    QString failure;
    try {
        co_await engine_->startCapture(filter,
                                       captureSize(filter.contentRect().size(), filter.pointPixelScale()));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (failure.isEmpty() || alive.expired()) co_return;
    // The running stream still has the old filter, which may show a guarded application or
    // notifications the presenter asked to leave out: the display comes off stage rather than
    // going on as if it had been applied.
    const auto* shown = current_ ? current_->display() : nullptr;
    if (!shown || shown->displayID != display.displayID) co_return;
    co_await takeOffStage(false);
    if (!alive.expired()) setErrorMessage(QStringLiteral("Capture stopped: ") + failure);
}

void AppModel::updateCaptions() {
    const bool on = settings_->liveCaptionsOn();
    if (on && !captionsRunning_) {
        countFeature(Telemetry::Feature::liveCaptions);
        assign(captionsRunning_, true);
        captionOffset = 0;
        captionsBegan = platform_.clock->now();
        captionOthersInUse = settings_->captionOthers();
        startCaptions(captionOthersInUse);
    } else if (!on && captionsRunning_) {
        captionsStopped();
    } else if (on && settings_->captionOthers() != captionOthersInUse) {
        restartCaptions();
    }
}

void AppModel::saveLastSetup() {
    if (!settings_->rememberSetup()) return;
    LastSetup setup;
    if (current_) setup.source = PinnedSource::fromSource(*current_);
    setup.cameraOn = settings_->cameraOn();
    standardDefaults_->set(QStringLiteral("lastSetup"), setup.toData());
}

// --- live captions, until the captioner exists -------------------------------------------------

void AppModel::startCaptions(bool) {
    setErrorMessage(QStringLiteral("Live captions are not available in this version of Velantrix yet."));
    captionsStopped();
}

void AppModel::captionsStopped() {
    if (!captionsRunning_) return;
    assign(captionsRunning_, false);
    if (stageView_ && !stageView_->liveCaption.isEmpty()) {
        stageView_->liveCaption.clear();
        stageView_->layoutCaptions();
    }
    if (settings_->liveCaptionsOn()) settings_->setLiveCaptionsOn(false);
}

void AppModel::restartCaptions() {
    captionOthersInUse = settings_->captionOthers();
    startCaptions(captionOthersInUse);
}

} // namespace vx
