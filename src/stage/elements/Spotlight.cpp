#include "stage/elements/Spotlight.h"

#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

#include <QPainter>
#include <QRadialGradient>
#include <cmath>

namespace vx {

Spotlight::Spotlight(const StageState& stage) : stage_(stage) {
    withoutActions([&] {
        dimHost_->setOpacity(0);
        dimHost_->setAllowsGroupOpacity(true);
        dimOutside_->setFillRule(Qt::OddEvenFill);
        dimOutside_->setFillColor(Qt::black);
        dimHost_->addSublayer(dimOutside_);
        dimHost_->addSublayer(beamLayer_);
    });
}

void Spotlight::apply(const SpotlightLook& look) {
    if (look == look_) return;
    const bool wasOn = look_.spotlightOn;
    look_ = look;
    look_.spotlightOn = wasOn;
    update(false);
    look_.spotlightOn = look.spotlightOn;
    update(true);
}

void Spotlight::layout() {
    dimHost_->setFrame(stage_.bounds());
    dimOutside_->setFrame(stage_.bounds());
}

void Spotlight::update(bool animated) {
    const double r = stage_.height() * look_.spotlightRadius;
    const bool shines = stage_.pointer && look_.spotlightOn;
    withoutActions([&] {
        if (stage_.pointer) {
            const QPointF p = stage_.viewPoint(*stage_.pointer).qt();
            const double e = 1.35 * r;
            const QRectF square(p.x() - e, p.y() - e, 2 * e, 2 * e);
            QPainterPath path;
            path.addRect(stage_.bounds());
            path.addRect(square.adjusted(1, 1, -1, -1));
            dimOutside_->setPath(path);
            beamLayer_->setFrame(square);
            if (beamRadius_ != r) {
                beamRadius_ = r;
                beamLayer_->setContents(spotlightBeamImage(e, stage_.inWindow ? stage_.backingScale : 2.0));
            }
        }
        if (!animated) dimHost_->setOpacity(shines ? look_.dimStrength : 0.0);
    });
    // The fade in or out of the spotlight itself.
    if (animated)
        animateChanges(0.25, TimingCurve::standard(), [&] { dimHost_->setOpacity(shines ? look_.dimStrength : 0.0); });
}

QImage Spotlight::spotlightBeamImage(double radius, double scale) {
    const int side = int(std::ceil(2 * radius * scale));
    if (side <= 0) return {};
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    img.fill(Qt::transparent);
    QRadialGradient g(QPointF(side / 2.0, side / 2.0), side / 2.0);
    const std::pair<double, double> stops[] = {{0.65, 0},  {0.75, 0.08}, {0.88, 0.3},
                                               {1.0, 0.6}, {1.15, 0.86}, {1.35, 1.0}};
    for (const auto& [at, alpha] : stops)
        g.setColorAt(at / 1.35, blackAt(alpha));
    g.setSpread(QGradient::PadSpread);
    QPainter p(&img);
    p.fillRect(img.rect(), g);
    return img;
}

} // namespace vx
