// The hold of the previous picture and the transitions from it to the live one.
#include "stage/StageView.h"

#include "base/Clock.h"
#include "stage/layers/Transaction.h"

#include <QPointer>
#include <cmath>

namespace vx {

namespace {

QMatrix4x4 scaled(double k) {
    QMatrix4x4 m;
    m.scale(float(k), float(k), 1);
    return m;
}

QMatrix4x4 translated(double x, double y, double z = 0) {
    QMatrix4x4 m;
    m.translate(float(x), float(y), float(z));
    return m;
}

QMatrix4x4 rotated(double radians, QVector3D axis) {
    QMatrix4x4 m;
    m.rotate(float(radians * 180.0 / M_PI), axis);
    return m;
}

QMatrix4x4 perspective(double width) {
    QMatrix4x4 m;
    m(3, 2) = float(-1.0 / std::max(1.0, 1.7 * width));
    return m;
}

struct Way {
    double dx, dy;
    QVector3D axis;
    double sign;
};

Way wayOf(StageSettingsTypes::Direction d, double w, double h) {
    switch (d) {
    case StageSettingsTypes::Direction::left:
        return {-w, 0, {0, 1, 0}, 1};
    case StageSettingsTypes::Direction::right:
        return {w, 0, {0, 1, 0}, -1};
    case StageSettingsTypes::Direction::up:
        return {0, h, {1, 0, 0}, 1};
    case StageSettingsTypes::Direction::down:
        return {0, -h, {1, 0, 0}, -1};
    }
    return {-w, 0, {0, 1, 0}, 1};
}

// Transition animations keep their last value until the hold ends.
void addKept(const Layer::Ptr& layer, Animation a, const QString& key) {
    layer->addAnimation(a.keepingEnd(), key);
}

QPainterPath irisPath(const QRectF& grown, QPointF centre, double radius) {
    QPainterPath p;
    p.addRect(grown);
    p.addEllipse(centre, radius, radius);
    p.setFillRule(Qt::OddEvenFill);
    return p;
}

QPainterPath circle(QPointF centre, double radius) {
    QPainterPath p;
    p.addEllipse(centre, radius, radius);
    return p;
}

} // namespace

void StageView::holdPicture(bool brief) {
    if (!brief && transitionOnce.value_or(transition) == Transition::cut) {
        transitionOnce.reset();
        return;
    }
    if (!hasPicture_ || captureLayer->contents().isNull()) {
        transitionOnce.reset();
        return;
    }
    briefHold = brief;
    withoutActions([&] { resetTransition(); });
    const std::int64_t n = ++holdNumber;
    fading = false;
    withoutActions([&] { freezeContents(captureLayer->contents()); });
    after(1.0, [this, n] { holdTimedOut(n); });
}

void StageView::freezeContents(const QImage& contents) {
    heldLayer->removeAllAnimations();
    heldPicture->setContents(contents);
    heldPicture->setContentsGravity(captureLayer->contentsGravity());
    heldLayer->setBackgroundColor(backdrop_);
    heldBlur->setContents(blurLayer->isHidden() ? QImage() : blurLayer->contents());
    heldBlur->setHidden(heldBlur->contents().isNull());
    heldLayer->setOpacity(1);
    heldLayer->setHidden(false);
}

void StageView::holdTimedOut(std::int64_t number) {
    if (holdNumber == number) releaseHold();
}

void StageView::releaseHold() {
    if (heldLayer->isHidden() || fading) return;
    fading = true;
    const bool reduce = reduceMotion();
    const Transition kind = transitionOnce.value_or(transition);
    transitionOnce.reset();
    const bool brief = briefHold;
    briefHold = false;
    const std::int64_t n = holdNumber;
    QPointer<StageView> self(this);
    Transaction::begin();
    Transaction::setDisableActions(false);
    Transaction::setCompletion([self, n] {
        if (self) self->transitionDone(n);
    });
    if (reduce || kind == Transition::cut) {
        fadeTransition(!reduce && !brief, brief ? 0.12 : reduce ? 0.25 : transitionDuration());
    } else if (brief) {
        fadeTransition(false, 0.12);
    } else {
        const double d = transitionDuration();
        switch (kind) {
        case Transition::slide:
            slideTransition(d);
            break;
        case Transition::zoom:
            zoomTransition(d);
            break;
        case Transition::flip:
            flipTransition(d);
            break;
        case Transition::cube:
            cubeTransition(d);
            break;
        case Transition::iris:
            irisTransition(d);
            break;
        case Transition::blur:
            blurTransition(d);
            break;
        case Transition::cut:
        case Transition::fade:
            fadeTransition(true, d);
            break;
        }
    }
    Transaction::commit();
}

void StageView::transitionDone(std::int64_t number) {
    if (holdNumber == number) dropHold();
}

void StageView::dropHold() {
    ++holdNumber;
    fading = false;
    withoutActions([&] {
        heldLayer->removeAllAnimations();
        heldLayer->setHidden(true);
        heldPicture->setContents(QImage());
        heldBlur->setContents(QImage());
    });
    withoutActions([&] { resetTransition(); });
}

void StageView::transitionChanged() {
    if (transition == Transition::cut) dropHold();
}

void StageView::resetTransition() {
    for (const auto& l : {captureLayer, heldLayer}) {
        l->removeAllAnimations();
        l->setTransform(QMatrix4x4());
        l->setDoubleSided(true);
        l->setBlurFilter(false);
        l->setMask(nullptr);
        l->setZPosition(0);
    }
    irisRing->removeAllAnimations();
    irisRing->setOpacity(0);
    pictureHost->setSublayerTransform(QMatrix4x4());
}

void StageView::fadeTransition(bool settle, double d) {
    addKept(heldLayer, Animation::basic("opacity", 1.0, 0.0, d, motion()), "transition.opacity");
    if (settle)
        addKept(captureLayer,
                Animation::basic("transform", scaled(1.015), QMatrix4x4(), d,
                                 TimingCurve::bezier(0.2, 0, 0.1, 1)),
                "transition.transform");
}

void StageView::slideTransition(double d) {
    const Way w = wayOf(transitionDirection, width(), height());
    withoutActions([&] {
        heldLayer->setBackgroundColor(Qt::transparent);
        heldBlur->setHidden(true);
    });
    addKept(heldLayer,
            Animation::keyframes(
                "transform",
                {QMatrix4x4(), translated(w.dx / 2, w.dy / 2) * scaled(0.92), translated(w.dx, w.dy)}, d,
                motion()),
            "transition.transform");
    addKept(captureLayer,
            Animation::keyframes(
                "transform",
                {translated(-w.dx, -w.dy), translated(-w.dx / 2, -w.dy / 2) * scaled(0.92), QMatrix4x4()}, d,
                motion()),
            "transition.transform");
}

void StageView::zoomTransition(double d) {
    withoutActions([&] {
        heldLayer->setBackgroundColor(Qt::transparent);
        heldBlur->setHidden(true);
    });
    addKept(heldLayer, Animation::basic("transform", QMatrix4x4(), scaled(1.7), d, motion()),
            "transition.transform");
    addKept(heldLayer, Animation::basic("opacity", 1.0, 0.0, 0.8 * d, TimingCurve::easeIn()),
            "transition.opacity");
    addKept(
        captureLayer,
        Animation::basic("transform", scaled(0.82), QMatrix4x4(), d, TimingCurve::bezier(0.2, 0.9, 0.3, 1)),
        "transition.transform");
    addKept(captureLayer, Animation::basic("opacity", 0.0, 1.0, 0.6 * d, motion()), "transition.opacity");
}

void StageView::flipTransition(double d) {
    const Way w = wayOf(transitionDirection, width(), height());
    withoutActions([&] {
        pictureHost->setSublayerTransform(perspective(width()));
        heldLayer->setDoubleSided(false);
        captureLayer->setDoubleSided(false);
    });
    std::vector<LayerValue> held, live;
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        const double k = 1 + 0.14 * std::sin(-M_PI * t);
        held.emplace_back(scaled(k) * rotated(-M_PI * t * w.sign, w.axis));
        live.emplace_back(scaled(k) * rotated(M_PI * (1 - t) * w.sign, w.axis));
    }
    addKept(heldLayer, Animation::keyframes("transform", held, d, motion()), "transition.transform");
    addKept(captureLayer, Animation::keyframes("transform", live, d, motion()), "transition.transform");
}

void StageView::cubeTransition(double d) {
    const Way w = wayOf(transitionDirection, width(), height());
    const bool sideways = transitionDirection == Direction::left || transitionDirection == Direction::right;
    const double h = (sideways ? width() : height()) / 2;
    withoutActions([&] {
        pictureHost->setSublayerTransform(perspective(width()));
        heldLayer->setDoubleSided(false);
        captureLayer->setDoubleSided(false);
        heldLayer->setZPosition(1);
    });
    std::vector<LayerValue> held, live;
    for (int i = 0; i <= 16; ++i) {
        const double t = i / 16.0;
        const double p = 0.55 * h * std::sin(-M_PI * t);
        held.emplace_back(translated(0, 0, p - h) * rotated(-(M_PI / 2) * t * w.sign, w.axis) *
                          translated(0, 0, h));
        live.emplace_back(translated(0, 0, p - h) * rotated((M_PI / 2) * (1 - t) * w.sign, w.axis) *
                          translated(0, 0, h));
    }
    addKept(heldLayer, Animation::keyframes("transform", held, d, motion()), "transition.transform");
    addKept(captureLayer, Animation::keyframes("transform", live, d, motion()), "transition.transform");
    addKept(heldLayer, Animation::basic("opacity", 1.0, 0.35, d, motion()), "transition.opacity");
}

void StageView::irisTransition(double d) {
    const QRectF b = bounds();
    const QPointF c = pointer_ ? viewPoint(*pointer_).qt() : b.center();
    double radius = 0;
    for (const QPointF corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
        radius = std::max(radius, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
    radius += 40;
    const QRectF grown = b.adjusted(-4, -4, 4, 4);
    const auto curve = TimingCurve::bezier(0.55, 0, 0.25, 1);
    auto mask = ShapeLayer::make();
    withoutActions([&] {
        mask->setFrame(heldLayer->bounds());
        mask->setFillRule(Qt::OddEvenFill);
        mask->setPath(irisPath(grown, c, radius));
        heldLayer->setMask(mask);
        irisRing->setLineWidth(std::max(3.0, 0.006 * height()));
        irisRing->setPath(circle(c, radius));
    });
    addKept(mask, Animation::basic("path", irisPath(grown, c, 1), irisPath(grown, c, radius), d, curve),
            "transition.path");
    addKept(irisRing, Animation::basic("path", circle(c, 1), circle(c, radius), d, curve), "transition.path");
    addKept(irisRing, Animation::keyframes("opacity", {0.0, 1.0, 1.0, 0.0}, d), "transition.opacity");
}

void StageView::blurTransition(double d) {
    const double r = std::max(0.05, transitionBlur) * 0.1 * height();
    withoutActions([&] {
        heldLayer->setBlurFilter(true);
        heldLayer->setBlurRadius(0);
        captureLayer->setBlurFilter(true);
        captureLayer->setBlurRadius(0);
    });
    const QString key = QStringLiteral("transition.filters.blur.inputRadius");
    addKept(heldLayer, Animation::basic("filters.blur.inputRadius", 0.0, r, 0.6 * d, motion()), key);
    addKept(heldLayer, Animation::keyframes("opacity", {1.0, 1.0, 0.0}, d, motion()), "transition.opacity");
    addKept(captureLayer, Animation::keyframes("filters.blur.inputRadius", {r, r, 0.0}, d, motion()), key);
}

} // namespace vx
