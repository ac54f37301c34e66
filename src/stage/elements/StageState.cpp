#include "stage/elements/StageState.h"

#include "platform/ReduceMotion.h"

namespace vx {

QRectF StageState::pictureRect() const {
    const QRectF b = bounds();
    const double a = sourceAspect;
    if (b.width() <= 0 || b.height() <= 0 || a <= 0) return b;
    double w = b.width();
    double h = b.width() / a;
    if ((h > b.height()) != fill) {
        w = b.height() * a;
        h = b.height();
    }
    return QRectF((b.width() - w) / 2, (b.height() - h) / 2, w, h);
}

LayerPoint StageState::viewPoint(PicturePoint fraction) const {
    return layerPoint(fraction, LayerRect(pictureRect()));
}

ElementClock::ElementClock(std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion)
    : clock_(std::move(clock)), reduceMotion_(std::move(reduceMotion)) {
    Q_ASSERT(clock_);
}

bool ElementClock::reduceMotion() const {
    return reduceMotion_ && reduceMotion_->isOn();
}

void ElementClock::after(double seconds, std::function<void()> step) {
    clock_->schedule(seconds, [alive = lifetime_.token(), step = std::move(step)] {
        if (alive) step();
    });
}

} // namespace vx
