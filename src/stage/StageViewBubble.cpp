#include "stage/StageView.h"

#include "stage/layers/Transaction.h"

#include <algorithm>

namespace vx {

// --- pointer input on the camera bubble

bool StageView::bubbleTakes(LayerPoint at) const {
    return cameraPreview_ && !cameraSolo && LayerRect(cameraFrame()).holds(at);
}

bool StageView::mouseDown(LayerPoint at) {
    if (!bubbleTakes(at)) return false;
    const QPointF centre = cameraFrame().center();
    dragOffset = QSizeF(at.x - centre.x(), at.y - centre.y());
    return true;
}

bool StageView::mouseDragged(LayerPoint at) {
    if (!dragOffset || bounds().isEmpty()) return false;
    const QPointF centre(std::clamp((at.x - dragOffset->width()) / width(), 0.0, 1.0),
                         std::clamp(1 - (at.y - dragOffset->height()) / height(), 0.0, 1.0));
    // The bubble follows the pointer at once; the settings catch up through the report.
    withoutActions([&] {
        cameraCustom_ = centre;
        cameraCorner = Corner::custom;
        layoutCamera(false);
    });
    if (onCameraMoved) onCameraMoved(centre);
    return true;
}

void StageView::mouseUp() {
    dragOffset.reset();
}

bool StageView::scrollWheel(LayerPoint at, double deltaY, bool option) {
    if (!bubbleTakes(at)) return false;
    if (option) {
        if (onCameraZoomed) onCameraZoomed(std::clamp(cameraZoomSetting + deltaY * 0.004, 1.0, 2.5));
    } else if (onCameraResized) {
        onCameraResized(std::clamp(cameraSize_ + deltaY * 0.002, 0.14, 0.6));
    }
    return true;
}

bool StageView::magnify(LayerPoint at, double magnification) {
    if (!bubbleTakes(at)) return false;
    if (onCameraZoomed) onCameraZoomed(std::clamp(cameraZoomSetting + magnification * 1.5, 1.0, 2.5));
    return true;
}

} // namespace vx
