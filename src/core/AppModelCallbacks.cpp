// What the model does with the reports of its media objects and the stage window.
#include "core/AppModel.h"

#include "model/KeyCombo.h"
#include "model/ShortcutStore.h"
#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"

#include <QPointer>

namespace vx {

void AppModel::captureStopped(const CaptureError& error) {
    if (stageView_) stageView_->dropHold();
    clearStage();
    setErrorMessage(QStringLiteral("Capture stopped: ") + error.description());
}

void AppModel::clearStage() {
    unveil();
    setCurrent(std::nullopt);
    setFrozen(false);
    guardHold = false;
    engine_->frozen = false;
    sourceRect.reset();
    sourceShape.reset();
    companions.clear();
    companionScreen.reset();
    ++companionSwitch; // a companion capture still in flight is dropped when it completes
    if (stageView_) {
        stageView_->setHasPicture(false);
        if (stageView_->pointer) {
            stageView_->pointer.reset();
            stageView_->updateSpotlight(false);
            if (stageView_->zoomOn) stageView_->updateZoom(false, 0.25);
        }
    }
    if (stageInk_) stageInk_->clear();
    for (OverlayWindow* w : {&glow_->window, &inkOverlay_->window, &spotlightOverlay_->window})
        if (w->visible) w->orderOut();
}

void AppModel::previewStopped() {
    std::weak_ptr<bool> alive = alive_;
    platform_.clock->schedule(2.0, [this, alive] {
        if (!alive.expired()) updatePreview();
    });
}

void AppModel::firstFrame() {
    // Frames that arrive while nothing is on stage leave the idle screen in place.
    if (current_ && stageView_) stageView_->setHasPicture(true);
}

void AppModel::showPressedKeys(int keyCode, int modifiers) {
    // The program's own shortcuts never show as keycaps.
    if (!settings_->keysOn() || !current_ || shortcuts_->suspended() ||
        shortcuts_->isBound(keyCode, modifiers))
        return;
    const QString text = KeyCombo{keyCode, modifiers}.displayText(platform_.keyNames.get());
    const double now = platform_.clock->now();
    // Counted from the previous press of the same combination, so a quick series keeps counting.
    const int count =
        lastKeys && lastKeys->text == text && now - lastKeys->at < 1.4 ? lastKeys->count + 1 : 1;
    lastKeys = LastKeys{text, count, now};
    if (stageView_)
        stageView_->showKeys(count < 2 ? text : text + QStringLiteral(" \u00d7") + QString::number(count));
}

void AppModel::loadLastSetup() {
    if (!settings_->rememberSetup()) return;
    const auto data = standardDefaults_->dataValue(QStringLiteral("lastSetup"));
    if (!data) return;
    const auto setup = LastSetup::fromData(*data);
    if (setup && (setup->source || setup->cameraOn)) setLastSetup(setup);
}

void AppModel::cameraMoved(double x, double y) {
    settings_->setCameraCustom(QPointF(x, y));
    settings_->setCameraCorner(StageSettings::Corner::custom);
}

void AppModel::cameraAspectChanged(double aspect) {
    if (!stageView_) return;
    stageView_->cameraVideoAspect = aspect;
    stageView_->placeCameraVideo(false);
}

void AppModel::followFace(double x, double y) {
    if (!settings_->cameraCentre() || !stageView_) return;
    faceTarget = 0.7 * faceTarget + 0.3 * QPointF(x, y);
    const QPointF focus = stageView_->cameraFocus;
    const QPointF d = faceTarget - focus;
    const double dist = std::hypot(d.x(), d.y());
    // Still until the face is clearly elsewhere, then glide until it is nearly there.
    if (faceGliding) {
        if (dist <= 0.006) {
            faceGliding = false;
            return;
        }
    } else {
        if (dist <= 0.05) return;
        faceGliding = true;
    }
    const QPointF moved = focus + 0.1 * d;
    if (moved == focus) return;
    stageView_->cameraFocus = moved;
    stageView_->placeCameraVideo(true);
}

void AppModel::stageCloseRequested() {
    std::weak_ptr<bool> alive = alive_;
    onMain([this, alive] {
        if (!alive.expired()) spawn(takeEverythingOffStage(), "take everything off stage");
    });
}

QCoro::Task<> AppModel::takeEverythingOffStage() {
    setFollowing(false);
    co_await takeOffStage(true);
}

void AppModel::updateOverlays() {
    InkOverlay& overlay = *inkOverlay_;
    const bool drawing = settings_->drawOnScreen() && !overlay.ink()->strokes().empty() && current_ &&
                         sourceRect && sourceOnScreen;
    if (drawing && current_->isDisplay()) {
        overlay.update(*sourceRect, std::nullopt);
        return;
    }
    if (drawing && current_->isWindow()) {
        const OverlayWindow& spot = spotlightOverlay_->window;
        overlay.update(*sourceRect, spot.visible ? spot.number : current_->window()->windowID);
        return;
    }
    if (overlay.window.visible) overlay.window.orderOut();
}

InkCanvas& AppModel::stageInk() {
    Q_ASSERT(stageView_);
    if (!stageInk_ || stageInkView_ != stageView_) {
        QPointer<StageView> view = stageView_;
        // Normalised points count y from the top; the view's layers grow upwards.
        auto place = [view](QPointF p) {
            if (!view) return p;
            const QRectF r = view->pictureRect();
            return QPointF(r.left() + r.width() * p.x(), r.bottom() - r.height() * p.y());
        };
        auto lineWidth = [view] { return view ? std::max(3.0, 0.007 * view->bounds().height()) : 3.0; };
        stageInk_ = std::make_shared<InkCanvas>(stageView_->drawHost, place, lineWidth, platform_.clock);
        std::weak_ptr<InkCanvas> ink = stageInk_;
        stageView_->onInkRelayout = [ink] {
            if (auto canvas = ink.lock()) canvas->relayout();
        };
        stageInkView_ = stageView_;
    }
    return *stageInk_;
}

} // namespace vx
