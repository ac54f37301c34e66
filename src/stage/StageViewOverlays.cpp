// Click rings, the name tag and the keycap strip.
#include "stage/StageView.h"

#include "base/Clock.h"
#include "stage/layers/Transaction.h"

namespace vx {

namespace {
QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(alpha));
    return c;
}
} // namespace

// --- click rings

void StageView::rippleAtPointer() {
    if (!haloOn || !pointer_) return;
    const double a = std::max(12.0, 0.024 * height());
    const QPointF centre = viewPoint(*pointer_).qt();
    const bool still = reduceMotion();
    addRipple(true, still ? std::vector<double>{1, 1, 1} : std::vector<double>{0.6, 1.1, 0.9}, {1, 1, 0},
              centre, 0.67 * a, 0.65, 0);
    addRipple(false, still ? std::vector<double>{1.6, 1.6} : std::vector<double>{1.0, 4.2}, {1, 0}, centre, a,
              0.75, 0);
    addRipple(false, still ? std::vector<double>{1.4, 1.4} : std::vector<double>{1.0, 3.0}, {0.8, 0}, centre,
              a, 0.7, 0.13);
}

void StageView::addRipple(bool filled, const std::vector<double>& scales,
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
        const QColor colour = withAlpha(haloColor, 0.95);
        ring->setFillColor(filled ? colour : QColor(Qt::transparent));
        ring->setStrokeColor(filled ? QColor(Qt::transparent) : colour);
        ring->setLineWidth(3);
        ring->setShadowColor(haloColor);
        ring->setShadowOffset(QPointF(0, 0));
        ring->setShadowRadius(7);
        ring->setShadowOpacity(0.6);
        container->addSublayer(shade);
        container->addSublayer(ring);
        container->setOpacity(0);
        rippleHost->addSublayer(container);
    });
    std::vector<LayerValue> scaleValues(scales.begin(), scales.end());
    std::vector<LayerValue> opacityValues(opacities.begin(), opacities.end());
    auto scale = Animation::keyframes("transform.scale", scaleValues, 0);
    auto fade = Animation::keyframes("opacity", opacityValues, 0);
    if (opacities.size() == 3) fade.withKeyTimes({0, 0.25, 1});
    auto impact = Animation::group({scale, fade}, duration, TimingCurve::bezier(0.16, 1, 0.3, 1))
                      .withDelay(delay)
                      .withFill(FillMode::backwards);
    container->addAnimation(impact, "impact");
    std::weak_ptr<Layer> weak = container;
    after(delay + duration + 0.05, [weak] {
        if (auto l = weak.lock()) withoutActions([&] { l->removeFromSuperlayer(); });
    });
}

// --- name tag

void StageView::showNameTag(const QImage& icon, const QString& text) {
    const std::int64_t n = ++nameNumber;
    withoutActions([&] { nameBox->setOpacity(0); });
    nameText = text;
    withoutActions([&] { nameIcon->setContents(icon); });
    if (!text.isEmpty() && height() > 0) withoutActions([&] { layoutNameTag(); });
    after(reduceMotion() ? 0.0 : transitionTime / 2, [this, n] { nameTagIn(n); });
}

void StageView::setNameTagNow(const QImage& icon, const QString& text) {
    ++nameNumber;
    nameText = text;
    withoutActions([&] {
        nameIcon->setContents(icon);
        if (!text.isEmpty() && height() > 0) layoutNameTag();
        nameBox->removeAnimation("nameTag");
        // An empty tag would show the previous name, which is no longer on stage.
        nameBox->setOpacity(text.isEmpty() ? 0 : 1);
    });
}

void StageView::nameTagIn(std::int64_t number) {
    // Without a name the box still holds the previous one; it stays out of sight.
    if (number != nameNumber || nameText.isEmpty()) return;
    animateNameTag(true);
    after(1.8, [this, number] { nameTagOut(number); });
}

void StageView::nameTagOut(std::int64_t number) {
    if (number == nameNumber) animateNameTag(false);
}

void StageView::animateNameTag(bool in) {
    withoutActions([&] { nameBox->setOpacity(in ? 1 : 0); });
    const double drop = -0.012 * height();
    auto fade = Animation::basic("opacity", in ? 0.0 : 1.0, in ? 1.0 : 0.0, 0);
    auto rise = Animation::basic("transform.translation.y", in ? drop : 0.0, in ? 0.0 : drop, 0);
    nameBox->addAnimation(
        Animation::group({fade, rise}, in ? 0.35 : 0.5, TimingCurve::bezier(0.2, 0, 0.1, 1)), "nameTag");
}

void StageView::layoutNameTag() {
    const double w = width(), h = height();
    const double k = nameTagSize_ == NameTagSize::small   ? 0.03
                     : nameTagSize_ == NameTagSize::large ? 0.065
                                                          : 0.045;
    const double f = std::max(12.0, h * k);
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold);
    const double tw = TextLayer::lineWidth(font, nameText);
    const double m = 0.04 * h, p = 0.6 * f, icon = 1.6 * f, lx = p + icon + 0.7 * p;
    const double tagH = icon + p;
    const double tagW = std::min(w - 2 * m, lx + tw + 1.2 * p);
    const double top = h - m - tagH;
    double x = w / 2 - tagW / 2, y = top;
    switch (nameTagSpot_) {
    case NameTagSpot::topLeft:
        x = m;
        break;
    case NameTagSpot::top:
        break;
    case NameTagSpot::topRight:
        x = w - m - tagW;
        break;
    case NameTagSpot::centre:
        y = h / 2 - tagH / 2;
        break;
    case NameTagSpot::lower:
        y = h / 3 - tagH / 2;
        break;
    case NameTagSpot::bottomLeft:
        x = m, y = m;
        break;
    case NameTagSpot::bottomRight:
        x = w - m - tagW, y = m;
        break;
    }
    std::vector<QRectF> obstacles;
    for (const auto& box : {captionBox, liveBox, keysBox})
        if (!box->isHidden() && box->opacity() > 0) obstacles.push_back(box->frame());
    if (cameraPreview_) obstacles.push_back(cameraFrame());
    // Step off each obstacle in turn, starting over after every move; x never changes.
    for (std::size_t pass = 0; pass < obstacles.size(); ++pass) {
        const QRectF grown = QRectF(x, y, tagW, tagH).adjusted(-m / 2, -m / 2, m / 2, m / 2);
        const auto hit = std::find_if(obstacles.begin(), obstacles.end(),
                                      [&](const QRectF& o) { return o.intersects(grown); });
        if (hit == obstacles.end()) break;
        y = isTop(nameTagSpot_) ? hit->top() - m / 2 - tagH
                                : hit->bottom() + m / 2; // y up: top() is the low edge
    }
    y = std::min(h - m - tagH, std::max(m, y));
    nameBox->setFrame(QRectF(x, y, tagW, tagH));
    nameBox->setCornerRadius(0.3 * tagH);
    nameIcon->setFrame(QRectF(p, (tagH - icon) / 2, icon, icon));
    nameLabel->setString(nameText);
    nameLabel->setFont(font);
    nameLabel->setFrame(QRectF(lx, (tagH - 1.25 * f) / 2, tagW - lx - p, 1.25 * f));
}

// --- keycaps

void StageView::layoutCaptions() {
    const double h = height();
    if (h <= 0) return;
    // The live caption and stage text boxes are laid out by the captions feature; the keycap
    // strip sits one gap above whichever of them shows.
    const double gap = 0.02 * h;
    double stack = 0.07 * h;
    for (const auto& box : {liveBox, captionBox})
        if (!box->isHidden() && box->opacity() > 0) stack = std::max(stack, box->frame().bottom() + gap);
    keysBottom = stack;
    if (!keysText.isEmpty()) withoutActions([&] { layoutKeys(); });
}

void StageView::layoutKeys() {
    const double f = std::max(14.0, 0.05 * height());
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold, true);
    const double tw = TextLayer::lineWidth(font, keysText);
    const double pad = 0.7 * f;
    const double boxW = tw + 2 * pad + 4;
    const double boxH = 1.9 * f;
    keysBox->setFrame(QRectF(width() / 2 - boxW / 2, keysBottom, boxW, boxH));
    keysBox->setCornerRadius(0.26 * boxH);
    keysLabel->setString(keysText);
    keysLabel->setFont(font);
    keysLabel->setFrame(QRectF(pad, (boxH - 1.25 * f) / 2, boxW - 2 * pad, 1.25 * f));
}

void StageView::showKeys(const QString& text) {
    keysText = text;
    const std::int64_t n = ++keysNumber;
    if (!text.isEmpty() && height() > 0) withoutActions([&] { layoutKeys(); });
    if (keysBox->opacity() != 1)
        animateChanges(0.15, TimingCurve::standard(), [&] { keysBox->setOpacity(1); });
    after(1.4, [this, n] { hideKeys(n); });
}

void StageView::hideKeys(std::int64_t number) {
    if (number != keysNumber || keysBox->opacity() == 0) return;
    animateChanges(0.4, TimingCurve::standard(), [&] { keysBox->setOpacity(0); });
}

} // namespace vx
