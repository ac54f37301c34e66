#include "stage/elements/ZoomLens.h"

#include "platform/ReduceMotion.h"
#include "stage/layers/Transaction.h"

namespace vx {

ZoomLens::ZoomLens(const StageState& stage, Layer::Ptr host, std::shared_ptr<ReduceMotion> reduceMotion)
    : stage_(stage), host_(std::move(host)), reduceMotion_(std::move(reduceMotion)) {}

void ZoomLens::apply(const ZoomLook& look) {
    if (look_.zoomLevel != look.zoomLevel) {
        look_.zoomLevel = look.zoomLevel;
        update(false, 0.25);
    }
    if (look_.zoomOn != look.zoomOn) {
        look_.zoomOn = look.zoomOn;
        update(true, 0.25);
    }
}

void ZoomLens::update(bool animated, double duration) {
    if (stage_.pointer) focus_ = stage_.viewPoint(*stage_.pointer).qt();
    const QRectF b = stage_.bounds();
    const QPointF c = b.center();
    QPointF f = c;
    double s = 1;
    if (look_.zoomOn && stage_.hasPicture) {
        f = focus_.value_or(c);
        s = std::max(1.0, look_.zoomLevel);
    }
    f = QPointF(std::clamp(f.x(), 0.0, b.width()), std::clamp(f.y(), 0.0, b.height()));
    const double k = 1 - s;
    QMatrix4x4 m;
    m.translate(float((f.x() - c.x()) * k), float((f.y() - c.y()) * k), 0);
    m.scale(float(s), float(s), 1);
    if (animated && !(reduceMotion_ && reduceMotion_->isOn()))
        animateChanges(duration, TimingCurve::bezier(0.4, 0, 0.2, 1), [&] { host_->setTransform(m); });
    else
        withoutActions([&] { host_->setTransform(m); });
}

} // namespace vx
