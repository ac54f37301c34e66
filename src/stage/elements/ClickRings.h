#pragma once
#include "stage/elements/StageState.h"
#include "stage/layers/Layer.h"

#include <QColor>
#include <vector>

namespace vx {

// The click rings' slice of the stage settings.
struct ClickRingLook {
    bool haloOn = false;
    QColor haloColor = Qt::white;
    bool operator==(const ClickRingLook&) const = default;
};

// Short expanding rings at the pointer on every click. They lie in the picture's host, so they
// zoom with the picture; each ring goes away once its animation has ended.
class ClickRings {
public:
    ClickRings(const StageState& stage, std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion);

    // Holds the rings.
    const Layer::Ptr& rippleHost() const { return host_; }
    void apply(const ClickRingLook& look) { look_ = look; }
    const ClickRingLook& look() const { return look_; }
    void layout();
    // Three rings at the pointer, while rings are on and the pointer is over the picture.
    void rippleAtPointer();

private:
    void addRipple(bool filled, const std::vector<double>& scales, const std::vector<double>& opacities,
                   QPointF centre, double size, double duration, double delay);

    const StageState& stage_;
    const Layer::Ptr host_ = Layer::make();
    ClickRingLook look_;
    ElementClock clock_;
};

} // namespace vx
