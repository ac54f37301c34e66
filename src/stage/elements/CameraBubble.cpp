#include "stage/elements/CameraBubble.h"

#include "platform/ReduceMotion.h"
#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

using CameraShape = StageSettingsTypes::CameraShape;
using CameraBackground = StageSettingsTypes::CameraBackground;

CameraBubble::CameraBubble(const StageState& stage, std::shared_ptr<ReduceMotion> reduceMotion)
    : stage_(stage), reduceMotion_(std::move(reduceMotion)) {
    withoutActions([&] {
        shadowLayer_->setShadowColor(Qt::black);
        shadowLayer_->setShadowRadius(18);
        shadowLayer_->setShadowOffset(QPointF(0, -6));
        shadowLayer_->setHidden(true);
        clip_->setMasksToBounds(true);
        clip_->setBorderColor(whiteAt(0.92));
        clip_->setBackgroundColor(Qt::black);
        shadowLayer_->addSublayer(clip_);
    });
}

bool CameraBubble::reduceMotion() const {
    return reduceMotion_ && reduceMotion_->isOn();
}

void CameraBubble::apply(const CameraLook& look) {
    if (look == look_) return;
    look_.cameraCorner = look.cameraCorner;
    look_.cameraCustom = look.cameraCustom;
    look_.cameraShape = look.cameraShape;
    layoutCamera(true);
    look_.cameraSize = look.cameraSize;
    look_.cameraZoom = look.cameraZoom;
    look_.cameraMirrored = look.cameraMirrored;
    look_.cameraBorder = look.cameraBorder;
    look_.cameraShadow = look.cameraShadow;
    restyle();
    if (look_.cameraBackground != look.cameraBackground) {
        look_.cameraBackground = look.cameraBackground;
        layoutCamera(false);
    }
    look_.cameraSolo = look.cameraSolo;
    layoutCamera(true);
}

QRectF CameraBubble::cameraFrame() const {
    const double w = stage_.width(), h = stage_.height();
    if (look_.cameraSolo) return stage_.bounds();
    const double s = h * look_.cameraSize;
    const double aspect = look_.cameraShape == CameraShape::wide   ? 16.0 / 9.0
                          : look_.cameraShape == CameraShape::tall ? 0.75
                                                                   : 1.0;
    const double wb = s * aspect;
    const double m = 0.04 * h;
    auto clampInto = [](double v, double upper) { return std::min(std::max(v, 0.0), upper); };
    switch (look_.cameraCorner) {
    case Corner::topLeft:
        return QRectF(m, h - m - s, wb, s);
    case Corner::topRight:
        return QRectF(w - m - wb, h - m - s, wb, s);
    case Corner::bottomLeft:
        return QRectF(m, m, wb, s);
    case Corner::bottomRight:
        return QRectF(w - m - wb, m, wb, s);
    case Corner::center:
        return QRectF(w / 2 - wb / 2, h / 2 - s / 2, wb, s);
    case Corner::custom: {
        const LayerPoint centre = layerPoint(PicturePoint(look_.cameraCustom), LayerRect(stage_.bounds()));
        return QRectF(clampInto(centre.x - wb / 2, w - wb), clampInto(centre.y - s / 2, h - s), wb, s);
    }
    }
    return QRectF(w - m - wb, m, wb, s);
}

void CameraBubble::styleCamera(bool solo, bool cutout, const QRectF& rect) {
    shadowLayer_->setFrame(rect);
    shadowLayer_->setShadowOpacity(solo || !look_.cameraShadow ? 0.0 : 0.55);
    clip_->setFrame(QRectF(0, 0, rect.width(), rect.height()));
    clip_->setBackgroundColor(cutout ? QColor(Qt::transparent) : QColor(Qt::black));
    if (solo) {
        clip_->setCornerRadius(0);
        clip_->setBorderWidth(0);
    } else {
        clip_->setCornerRadius(rect.height() * (look_.cameraShape == CameraShape::circle ? 0.5 : 0.14));
        clip_->setBorderWidth(look_.cameraBorder ? std::max(2.0, 0.016 * rect.height()) : 0.0);
    }
}

void CameraBubble::layoutCamera(bool animated) {
    if (!preview_) return;
    const QRectF r = cameraFrame();
    auto apply = [&] { styleCamera(look_.cameraSolo, look_.cameraBackground == CameraBackground::cutout, r); };
    if (animated && !reduceMotion())
        animateChanges(0.28, TimingCurve::easeInEaseOut(), apply);
    else
        withoutActions(apply);
    placeCameraVideo(false);
}

void CameraBubble::placeCameraVideo(bool animated) {
    if (!preview_) return;
    const QRectF clip = clip_->bounds();
    const double w = clip.width(), h = clip.height(), a = videoAspect_;
    if (w <= 0 || h <= 0 || a <= 0) return;
    const double z = std::max(1.0, look_.cameraZoom);
    QSizeF g = h > w / a ? QSizeF(h * a, h) : QSizeF(w, w / a);
    g *= z;
    // The focus as a point of the picture laid out at the origin; a mirrored picture is turned
    // around its vertical middle.
    const QPointF f(look_.cameraMirrored ? 1 - focus_.x() : focus_.x(), focus_.y());
    const LayerPoint focus = layerPoint(PicturePoint(f), LayerRect(0, 0, g.width(), g.height()));
    double x = w / 2 - focus.x;
    double y = h / 2 - focus.y;
    x = std::min(std::max(x, w - g.width()), 0.0);
    y = std::min(std::max(y, h - g.height()), 0.0);
    auto apply = [&] { preview_->setFrame(QRectF(QPointF(x, y), g)); };
    if (animated && !reduceMotion())
        animateChanges(0.1, TimingCurve::linear(), apply);
    else
        withoutActions(apply);
}

void CameraBubble::setCameraPreview(Layer::Ptr layer) {
    if (layer == preview_) return;
    if (preview_) preview_->removeFromSuperlayer();
    preview_ = std::move(layer);
    withoutActions([&] {
        if (preview_) clip_->addSublayer(preview_);
        shadowLayer_->setHidden(!preview_);
    });
    layoutCamera(false);
}

void CameraBubble::restyle() {
    if (!preview_) return;
    withoutActions(
        [&] { styleCamera(look_.cameraSolo, look_.cameraBackground == CameraBackground::cutout, cameraFrame()); });
    placeCameraVideo(false);
}

void CameraBubble::setCameraVideoAspect(double aspect) {
    videoAspect_ = aspect;
    placeCameraVideo(false);
}

void CameraBubble::setCameraFocus(QPointF focus, bool animated) {
    if (focus == focus_) return;
    focus_ = focus;
    placeCameraVideo(animated);
}

// --- the presenter's pointer

bool CameraBubble::takes(LayerPoint at) const {
    return preview_ && !look_.cameraSolo && LayerRect(cameraFrame()).holds(at);
}

bool CameraBubble::press(LayerPoint at) {
    if (!takes(at)) return false;
    const QPointF centre = cameraFrame().center();
    dragOffset_ = QSizeF(at.x - centre.x(), at.y - centre.y());
    return true;
}

std::optional<QPointF> CameraBubble::drag(LayerPoint at) {
    if (!dragOffset_ || stage_.bounds().isEmpty()) return std::nullopt;
    const QPointF centre(std::clamp((at.x - dragOffset_->width()) / stage_.width(), 0.0, 1.0),
                         std::clamp(1 - (at.y - dragOffset_->height()) / stage_.height(), 0.0, 1.0));
    // The bubble follows the pointer at once; the settings catch up through the report.
    withoutActions([&] {
        look_.cameraCustom = centre;
        look_.cameraCorner = Corner::custom;
        layoutCamera(false);
    });
    return centre;
}

std::optional<CameraBubble::Request> CameraBubble::scroll(LayerPoint at, double deltaY, bool option) const {
    if (!takes(at)) return std::nullopt;
    if (option) return Request{{}, std::clamp(look_.cameraZoom + deltaY * 0.004, 1.0, 2.5)};
    return Request{std::clamp(look_.cameraSize + deltaY * 0.002, 0.14, 0.6), {}};
}

std::optional<CameraBubble::Request> CameraBubble::pinch(LayerPoint at, double magnification) const {
    if (!takes(at)) return std::nullopt;
    return Request{{}, std::clamp(look_.cameraZoom + magnification * 1.5, 1.0, 2.5)};
}

} // namespace vx
