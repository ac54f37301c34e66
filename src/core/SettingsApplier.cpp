#include "core/SettingsApplier.h"

#include "base/Async.h"
#include "stage/CaptureEngine.h"
#include "stage/StageWindowController.h"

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

} // namespace

SettingsApplier::SettingsApplier(Host& host, const Platform& platform, StageSettings& settings,
                                 CaptureEngine& engine)
    : host_(host), platform_(platform), settings_(settings), engine_(engine) {}

QSizeF SettingsApplier::stageAspectFor(StageSettings::StageShape shape) {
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

StageView::Settings SettingsApplier::viewSettings() {
    const StageSettings& s = settings_;
    StageView::Settings v;
    v.spotlightOn = s.spotlightOn();
    v.spotlightRadius = s.spotlightRadius();
    v.dimStrength = s.spotlightDim();
    v.haloOn = s.haloOn();
    v.haloColor = haloColor(s.haloColor());
    v.zoomOn = s.zoomOn();
    v.zoomLevel = s.zoomLevel();
    v.cameraCorner = s.cameraCorner();
    v.cameraCustom = s.cameraCustom();
    v.cameraShape = s.cameraShape();
    v.cameraSize = s.cameraSize();
    v.cameraZoom = s.cameraZoom();
    v.cameraMirrored = s.cameraMirror();
    v.cameraBorder = s.cameraBorder();
    v.cameraShadow = s.cameraShadow();
    v.cameraBackground = s.cameraBackground();
    v.cameraSolo = s.soloOn() && s.cameraOn();
    v.caption = s.stageText();
    v.captionOn = s.textOn();
    v.idleTitle = s.idleTitle();
    v.idleSubtitle = s.idleSubtitle();
    v.idleImage = s.idleLogoImage().value_or(QImage());
    v.idleLogoHidden = s.idleLogo() == StageSettings::IdleLogo::none;
    v.idleBackground = s.backgroundImage().value_or(QImage());
    const auto backgroundFile = s.isMovie() ? s.backgroundURL() : std::nullopt;
    v.idleBackgroundVideo =
        backgroundFile ? std::optional(QUrl::fromLocalFile(*backgroundFile)) : std::nullopt;
    v.idleBackgroundShade = s.builtinBackgroundID() ? 0.12 : 0.38;
    v.presenter = presenterCard();
    v.presenterSpot = s.presenterSpot();
    v.countdownTitle = s.countdownTitle();
    v.backdrop = backdropColour(s.backdrop());
    v.blurredBackdrop = s.backdrop() == StageSettings::Backdrop::blurred;
    v.fill = s.fillStage();
    v.transition = s.transition();
    v.transitionTime = s.transitionTime();
    v.transitionMotion = s.transitionMotion();
    v.transitionDirection = s.transitionDirection();
    v.transitionBlur = s.transitionBlur();
    v.nameTagSpot = s.nameTagSpot();
    v.nameTagSize = s.nameTagSize();
    return v;
}

std::optional<StageView::Presenter> SettingsApplier::presenterCard() {
    StageSettings& s = settings_;
    if (!s.presenterOn()) return std::nullopt;
    StageView::Presenter card;
    card.name = s.presenterName().trimmed();
    QStringList detail;
    for (const QString& part : {s.presenterTitle().trimmed(), s.presenterCompany().trimmed()})
        if (!part.isEmpty()) detail << part;
    card.detail = detail.join(QStringLiteral(" \u00b7 "));
    card.photo = s.presenterPhotoCropped().value_or(QImage());
    card.logo = s.presenterLogo().value_or(QImage());
    if (card.name.isEmpty() && card.detail.isEmpty() && card.photo.isNull() && card.logo.isNull())
        return std::nullopt;
    return card;
}

void SettingsApplier::apply() {
    StageView* view = host_.stageView();
    if (!view) return;
    ++applied_;
    const StageSettings& s = settings_;

    view->apply(viewSettings());
    host_.applyDrawing();
    host_.updateCoverText();
    host_.applyMusicSettings();
    if (!s.nameTagOn()) view->hideNameTag();
    host_.applyKeycaps();
    applyQuiet();
    host_.updateCaptions();

    if (StageWindowController* stage = host_.stage()) {
        stage->setAspect(stageAspectFor(s.stageShape()));
        stage->setParked(s.stageHidden());
    }
    if (engine_.frameRate() != s.frameRate()) {
        engine_.setFrameRate(int(s.frameRate()));
        spawn(engine_.reconfigure(), "capture reconfiguration");
    }
    host_.applyCamera();
    host_.updateTimer();
}

void SettingsApplier::applyQuiet() {
    if (settings_.quietOn() == quietApplied_) return;
    quietApplied_ = settings_.quietOn();
    const auto& current = host_.current();
    if (current && current->display())
        spawn(host_.recaptureDisplay(*current->display()), "display recapture");
}

} // namespace vx
