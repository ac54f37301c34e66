#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"
#include "stage/layers/ShapeLayer.h"

#include <QImage>

namespace vx {

// The spotlight's slice of the stage settings.
struct SpotlightLook {
    bool spotlightOn = false;
    double spotlightRadius = 0.16; // a fraction of the stage's height
    double dimStrength = 0.4;      // how dark the rest of the picture gets
    bool operator==(const SpotlightLook&) const = default;
};

// A soft light around the pointer that darkens the rest of the picture. It lies in the picture's
// host, so it zooms with the picture.
class Spotlight {
public:
    explicit Spotlight(const StageState& stage);

    const Layer::Ptr& dimHost() const { return dimHost_; }
    const Layer::Ptr& beamLayer() const { return beamLayer_; }
    // New radius and strength show at once; switching the light on or off fades.
    void apply(const SpotlightLook& look);
    const SpotlightLook& look() const { return look_; }
    void layout();
    // Follows the pointer; `animated` fades the light to whether it is on.
    void update(bool animated);
    // The beam: clear inside 0.65 of `radius`, black from 1.35 of it on, `scale` pixels per point.
    static QImage spotlightBeamImage(double radius, double scale);

private:
    const StageState& stage_;
    const Layer::Ptr dimHost_ = Layer::make();
    const ShapeLayer::Ptr dimOutside_ = ShapeLayer::make();
    const Layer::Ptr beamLayer_ = Layer::make();
    // The radius in points the beam image was made for.
    double beamRadius_ = 0;
    SpotlightLook look_;
};

} // namespace vx
