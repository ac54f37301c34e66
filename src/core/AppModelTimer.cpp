// The main timer: following the shared window and placing what the presenter sees over it.
#include "core/AppModel.h"

#include "stage/CaptureEngine.h"
#include "stage/StageView.h"
#include "stage/ink/InkCanvas.h"
#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

void AppModel::timerFired() {
    const double now = platform_.clock->now();
    if (now - lastReload > 5.0) {
        lastReload = now;
        spawn(reloadSources(), "source reload");
    }
    checkFollow();
    checkSites();
    if (!current_) {
        for (OverlayWindow* w : {&glow_->window, &spotlightOverlay_->window, &inkOverlay_->window})
            if (w->visible) w->orderOut();
        return;
    }
    checkGuard();
    ++tick;
    // At 60 firings a second the frame is read every sixth one, unless something drawn on the
    // presenter's screen has to stay exactly on the window.
    const bool skip = sourceRect && pointerEffectsOn() && !settings_->glowOn() &&
                      inkOverlay_->ink()->strokes().empty() && !spotlightOverlay_->window.visible &&
                      tick % 6 != 0;
    if (!skip) trackSourceWindow(*current_);
    updateGlow();
    trackPointer();
    updateOverlays();
}

bool AppModel::pointerEffectsOn() const {
    const StageSettings& s = *settings_;
    return s.spotlightOn() || s.haloOn() || s.zoomOn() || s.drawOn();
}

std::optional<std::uint32_t> AppModel::currentWindowID() const {
    if (const auto* w = current_ ? current_->window() : nullptr) return w->windowID;
    return std::nullopt;
}

void AppModel::trackSourceWindow(const StageSource& source) {
    if (const auto* d = source.display()) {
        // The newest bounds the source list knows (it is reloaded every few seconds).
        QRectF bounds = d->frame;
        for (const auto& s : sources_)
            if (const auto* listed = s.display(); listed && listed->displayID == d->displayID)
                bounds = listed->frame;
        sourceRect = bounds;
        sourceOnScreen = true;
        return;
    }
    const auto* w = source.window();
    if (!w) return;
    const auto entry = platform_.windowList->window(w->windowID);
    if (!entry) {
        spawn(takeOffStage(true), "take off a closed window");
        return;
    }
    if (!entry->bounds) return;
    sourceOnScreen = entry->onScreen;
    const QRectF frame = *entry->bounds;
    const bool resized = sourceRect && (std::abs(sourceRect->width() - frame.width()) > 1.0 ||
                                        std::abs(sourceRect->height() - frame.height()) > 1.0);
    sourceRect = frame;
    if (companionScreen) {
        if (companionScreen->adjusted(-1, -1, 1, 1).contains(frame)) {
            engine_->updateCrop(frame.translated(-companionScreen->left(), -companionScreen->top()));
        } else {
            companions.clear();
            restartCompanions();
        }
    }
    if (resized) {
        const QSizeF pixels = captureSize(frame.size(), sourceScale);
        if (stageView_) {
            stageView_->sourceAspect = pixels.width() / pixels.height();
            stageView_->layout();
        }
        spawn(engine_->resize(pixels), "capture resize");
    }
    checkCompanions(w->windowID);
}

void AppModel::updateGlow() {
    if (!glow_->reduceMotion)
        glow_->reduceMotion = [rm = platform_.reduceMotion] { return rm && rm->isOn(); };
    if (settings_->glowOn() && current_ && sourceRect && sourceOnScreen) {
        if (current_->isDisplay()) {
            glow_->update(std::nullopt, std::nullopt, *sourceRect);
        } else if (const auto* w = current_->window()) {
            checkWindowShape(*sourceRect);
            glow_->update(w->windowID, sourceShape, *sourceRect);
        }
        return;
    }
    if (glow_->window.visible) glow_->window.orderOut();
}

void AppModel::checkWindowShape(const QRectF& rect) {
    const double now = platform_.clock->now();
    if (now - shapeChecked < 1.0 || companionScreen) return;
    if (frozen_ || guardHold || veiled) return;
    const QImage& frame = engine_->latestFrame;
    if (frame.isNull()) return;
    shapeChecked = now;
    // A frame of another shape may still belong to the previous source.
    if (frame.width() <= 0 || frame.height() <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
    if (std::abs(double(frame.width()) / frame.height() - rect.width() / rect.height()) >= 0.01) return;
    const auto format = frame.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied &&
        format != QImage::Format_RGB32)
        return;
    const auto shape =
        measureWindowShape(frame.width(), frame.height(), frame.constBits(), frame.bytesPerLine());
    if (!shape) return;
    const double k = rect.width() / frame.width(); // pixels to points
    const WindowShape points{shape->left * k, shape->top * k, shape->right * k, shape->bottom * k,
                             shape->radius * k};
    if (points.radius > 60) return;
    sourceShape = points;
}

bool AppModel::isSourceFocused(std::uint32_t windowID) {
    const double now = platform_.clock->now();
    if (focusCheck && focusCheck->window == windowID && now - focusCheck->at < 0.1)
        return focusCheck->focused;
    bool focused = false;
    const auto front = platform_.workspace ? platform_.workspace->frontmostApplication() : std::nullopt;
    if (front && front->pid != platform_.ownPid) {
        const auto frontWindow = frontWindowID(front->pid, 200, 150);
        focused = frontWindow && (*frontWindow == windowID || std::find(companions.begin(), companions.end(),
                                                                        *frontWindow) != companions.end());
    }
    focusCheck = FocusCheck{windowID, focused, now};
    return focused;
}

void AppModel::placeSpotlightOverlay(std::optional<QPointF> pointer) {
    SpotlightOverlay& overlay = *spotlightOverlay_;
    const StageSettings& s = *settings_;
    const bool shown = pointerEffectsOn() && s.spotlightOn() && s.spotlightOnScreen() && pointer &&
                       current_ && !current_->isSample() && sourceRect && sourceRect->width() > 0 &&
                       sourceRect->height() > 0 && sourceOnScreen;
    if (!shown) {
        if (overlay.window.visible) overlay.window.orderOut();
        return;
    }
    const QRectF rect = *sourceRect;
    const double radius = rect.height() * s.spotlightRadius();
    const double reach = 1.35 * radius;
    // Window frames on this desktop use the window list's top-left origin, so no flip.
    if (overlay.window.frame != rect) overlay.window.frame = rect;
    // Inside the overlay the layers grow upwards from its bottom-left corner.
    const QPointF p(pointer->x() - rect.left(), rect.bottom() - pointer->y());
    const QRectF bounds(0, 0, rect.width(), rect.height());
    const QRectF beam(p.x() - reach, p.y() - reach, 2 * reach, 2 * reach);
    withoutActions([&] {
        overlay.dimHost->setFrame(bounds);
        overlay.dimOutside->setFrame(bounds);
        overlay.dimHost->setOpacity(s.spotlightScreenDim());
        overlay.placeBeam(bounds, beam);
        if (radius != overlay.beamRadius) {
            overlay.beamRadius = radius;
            overlay.beamLayer->setContents(StageView::spotlightBeamImage(reach, overlay.window.backingScale));
        }
    });
    // Over a window it sits just above that window, so windows in front of it stay undimmed.
    if (const auto id = currentWindowID())
        overlay.window.orderAbove(*id);
    else
        overlay.window.orderInFront();
}

// --- not built yet ---------------------------------------------------------------------------------
// The display guard's check and companion windows come with their own features; until then a
// tick does nothing for them.

void AppModel::checkGuard() {}
void AppModel::checkCompanions(std::uint32_t) {}
void AppModel::restartCompanions() {}

} // namespace vx
