#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"

#include <optional>

namespace vx {

// The zoom lens's slice of the stage settings.
struct ZoomLook {
    bool zoomOn = false;
    double zoomLevel = 2;
    bool operator==(const ZoomLook&) const = default;
};

// Magnifies the picture about the pointer, or about where it last was. It owns no layer: it sets
// the transform of the picture's host, so everything in the picture zooms with it.
class ZoomLens {
public:
    ZoomLens(const StageState& stage, Layer::Ptr host, std::shared_ptr<ReduceMotion> reduceMotion);

    // A new level jumps; switching the lens on or off eases.
    void apply(const ZoomLook& look);
    const ZoomLook& look() const { return look_; }
    // Takes the pointer as the focus when there is one and sets the host's transform.
    void update(bool animated, double duration);

private:
    const StageState& stage_;
    const Layer::Ptr host_;
    ZoomLook look_;
    std::optional<QPointF> focus_; // the last focus, in stage points
    std::shared_ptr<ReduceMotion> reduceMotion_;
};

} // namespace vx
