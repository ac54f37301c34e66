#include "stage/elements/ClickRings.h"

#include "stage/layers/ShapeLayer.h"
#include "stage/layers/Transaction.h"

namespace vx {

ClickRings::ClickRings(const StageState& stage, std::shared_ptr<Clock> clock,
                       std::shared_ptr<ReduceMotion> reduceMotion)
    : stage_(stage), clock_(std::move(clock), std::move(reduceMotion)) {}

void ClickRings::layout() {
    host_->setFrame(stage_.bounds());
}

void ClickRings::rippleAtPointer() {
    if (!look_.haloOn || !stage_.pointer) return;
    const double a = std::max(12.0, 0.024 * stage_.height());
    const QPointF centre = stage_.viewPoint(*stage_.pointer).qt();
    const bool still = clock_.reduceMotion();
    addRipple(true, still ? std::vector<double>{1, 1, 1} : std::vector<double>{0.6, 1.1, 0.9}, {1, 1, 0},
              centre, 0.67 * a, 0.65, 0);
    addRipple(false, still ? std::vector<double>{1.6, 1.6} : std::vector<double>{1.0, 4.2}, {1, 0}, centre, a,
              0.75, 0);
    addRipple(false, still ? std::vector<double>{1.4, 1.4} : std::vector<double>{1.0, 3.0}, {0.8, 0}, centre,
              a, 0.7, 0.13);
}

void ClickRings::addRipple(bool filled, const std::vector<double>& scales,
                           const std::vector<double>& opacities, QPointF centre, double size, double duration,
                           double delay) {
    auto container = Layer::make();
    auto shade = ShapeLayer::make();
    auto ring = ShapeLayer::make();
    withoutActions([&] {
        container->setFrame(QRectF(centre.x() - size / 2, centre.y() - size / 2, size, size));
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(0, 0, size, size));
        for (const auto& s : {shade, ring}) {
            s->setFrame(QRectF(0, 0, size, size));
            s->setPath(ellipse);
        }
        const QColor dark = QColor::fromRgbF(0, 0, 0, 0.28f);
        shade->setStrokeColor(dark);
        shade->setFillColor(filled ? dark : QColor(Qt::transparent));
        shade->setLineWidth(filled ? 2 : 5);
        QColor colour = look_.haloColor;
        colour.setAlphaF(0.95f);
        ring->setFillColor(filled ? colour : QColor(Qt::transparent));
        ring->setStrokeColor(filled ? QColor(Qt::transparent) : colour);
        ring->setLineWidth(3);
        ring->setShadowColor(look_.haloColor);
        ring->setShadowOffset(QPointF(0, 0));
        ring->setShadowRadius(7);
        ring->setShadowOpacity(0.6);
        container->addSublayer(shade);
        container->addSublayer(ring);
        container->setOpacity(0);
        host_->addSublayer(container);
    });
    std::vector<LayerValue> scaleValues(scales.begin(), scales.end());
    std::vector<LayerValue> opacityValues(opacities.begin(), opacities.end());
    auto scale = Animation::keyframes(kTransformScale, scaleValues, 0);
    auto fade = Animation::keyframes(LayerProperty::opacity, opacityValues, 0);
    if (opacities.size() == 3) fade.withKeyTimes({0, 0.25, 1});
    auto impact = Animation::group({scale, fade}, duration, TimingCurve::bezier(0.16, 1, 0.3, 1))
                      .withDelay(delay)
                      .withFill(FillMode::backwards);
    container->addAnimation(impact, "impact");
    std::weak_ptr<Layer> weak = container;
    clock_.after(delay + duration + 0.05, [weak] {
        if (auto l = weak.lock()) withoutActions([&] { l->removeFromSuperlayer(); });
    });
}

} // namespace vx

