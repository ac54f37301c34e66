#pragma once
#include "model/StageSettingsEnums.h"
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"

#include <QPointF>
#include <optional>

namespace vx {

// The camera bubble's slice of the stage settings.
struct CameraLook {
    StageSettingsTypes::Corner cameraCorner = StageSettingsTypes::Corner::bottomRight;
    QPointF cameraCustom{0.5, 0.5}; // fractions of the stage, y from the top
    StageSettingsTypes::CameraShape cameraShape = StageSettingsTypes::CameraShape::circle;
    double cameraSize = 0.28; // a fraction of the stage's height
    double cameraZoom = 1;
    bool cameraMirrored = true;
    bool cameraBorder = true;
    bool cameraShadow = true;
    StageSettingsTypes::CameraBackground cameraBackground = StageSettingsTypes::CameraBackground::off;
    bool cameraSolo = false; // the camera fills the stage
    bool operator==(const CameraLook&) const = default;
};

// The presenter's camera in a bubble: placed in a corner, the middle or where the presenter
// dragged it, shaped and framed by the settings, with the camera picture filling it around the
// presenter's face. It exists while a camera picture is handed in.
class CameraBubble {
public:
    using Corner = StageSettingsTypes::Corner;

    CameraBubble(const StageState& stage, std::shared_ptr<ReduceMotion> reduceMotion);

    // The bubble's frame and shadow.
    const Layer::Ptr& cameraShadowLayer() const { return shadowLayer_; }
    // Clips the camera picture to the bubble's shape.
    const Layer::Ptr& cameraClip() const { return clip_; }
    // The camera picture; none without a camera.
    const Layer::Ptr& cameraPreview() const { return preview_; }
    void setCameraPreview(Layer::Ptr layer);

    // Moves, shapes and restyles the bubble for a new look, easing where the place or shape changed.
    void apply(const CameraLook& look);
    const CameraLook& look() const { return look_; }
    // The camera picture's width over height.
    double cameraVideoAspect() const { return videoAspect_; }
    void setCameraVideoAspect(double aspect);
    // The point of the camera picture kept in the middle of the bubble (fractions, y from the top).
    QPointF cameraFocus() const { return focus_; }
    void setCameraFocus(QPointF focus, bool animated);

    // The bubble's rectangle in stage points.
    QRectF cameraFrame() const;
    void layoutCamera(bool animated);
    // Sizes and places the camera picture inside the bubble.
    void placeCameraVideo(bool animated);

    // --- the presenter's pointer, in stage points
    // Whether a press starts a drag of the bubble.
    bool press(LayerPoint at);
    // Moves a dragged bubble at once; gives its new centre (fractions of the stage, y from the top).
    std::optional<QPointF> drag(LayerPoint at);
    void release() { dragOffset_.reset(); }
    // What a wheel turn or a pinch over the bubble asks for; none when the bubble does not take it.
    struct Request {
        std::optional<double> size, zoom;
    };
    // `deltaY` in points, upwards positive; `option` zooms the picture instead of sizing the bubble.
    std::optional<Request> scroll(LayerPoint at, double deltaY, bool option) const;
    std::optional<Request> pinch(LayerPoint at, double magnification) const;

private:
    void styleCamera(bool solo, bool cutout, const QRectF& rect);
    // Restyles the bubble after one of its values changed.
    void restyle();
    bool takes(LayerPoint at) const;
    bool reduceMotion() const;

    const StageState& stage_;
    const Layer::Ptr shadowLayer_ = Layer::make();
    const Layer::Ptr clip_ = Layer::make();
    Layer::Ptr preview_;
    CameraLook look_;
    double videoAspect_ = 16.0 / 9.0;
    QPointF focus_{0.5, 0.5};
    // During a drag: the pointer's offset from the bubble's centre when it began.
    std::optional<QSizeF> dragOffset_;
    std::shared_ptr<ReduceMotion> reduceMotion_;
};

} // namespace vx
