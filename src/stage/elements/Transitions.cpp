#include "stage/elements/Transitions.h"

#include "stage/layers/Transaction.h"

#include <cmath>

namespace vx {

TimingCurve motionCurve(StageSettingsTypes::Motion motion) {
    switch (motion) {
    case StageSettingsTypes::Motion::smooth:
        return TimingCurve::bezier(0.65, 0, 0.35, 1);
    case StageSettingsTypes::Motion::soft:
        return TimingCurve::bezier(0.33, 0, 0.15, 1);
    case StageSettingsTypes::Motion::snappy:
        return TimingCurve::bezier(0.2, 0.9, 0.3, 1);
    }
    return TimingCurve::bezier(0.65, 0, 0.35, 1);
}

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

Transitions::Transitions(const StageState& stage, Layer::Ptr capture, Layer::Ptr host,
                         std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion)
    : stage_(stage), capture_(std::move(capture)), host_(std::move(host)),
      clock_(std::move(clock), std::move(reduceMotion)) {
    withoutActions([&] {
        heldLayer_->setName("heldLayer");
        heldLayer_->setMasksToBounds(true);
        heldLayer_->setHidden(true);
        heldLayer_->setAllowsGroupOpacity(true);
        heldBlur_->setContentsGravity(ContentsGravity::resizeAspectFill);
        heldBlur_->setMasksToBounds(true);
        heldBlur_->setHidden(true);
        heldPicture_->setMasksToBounds(true);
        heldLayer_->addSublayer(heldBlur_);
        heldLayer_->addSublayer(heldPicture_);
        irisRing_->setFillColor(Qt::transparent);
        irisRing_->setStrokeColor(Qt::white);
        irisRing_->setShadowColor(Qt::white);
        irisRing_->setShadowOffset(QPointF(0, 0));
        irisRing_->setShadowRadius(14);
        irisRing_->setShadowOpacity(0.9);
        irisRing_->setOpacity(0);
    });
}

void Transitions::apply(const TransitionLook& look) {
    const bool changed = look.transition != look_.transition;
    look_ = look;
    if (changed && look_.transition == Transition::cut) drop();
}

void Transitions::layout() {
    const QRectF b = stage_.bounds();
    heldLayer_->setFrame(b);
    irisRing_->setFrame(b);
    heldBlur_->setFrame(QRectF(0, 0, b.width(), b.height()));
    heldPicture_->setFrame(QRectF(0, 0, b.width(), b.height()));
}

// --- the hold

void Transitions::hold(bool brief, const QColor& backdrop, const QImage& blurredBars) {
    if (!brief && once_.value_or(look_.transition) == Transition::cut) {
        once_.reset();
        return;
    }
    if (!stage_.hasPicture || capture_->contents().isNull()) {
        once_.reset();
        return;
    }
    brief_ = brief;
    withoutActions([&] { reset(); });
    const std::int64_t n = ++holdNumber_;
    fading_ = false;
    withoutActions([&] { freeze(capture_->contents(), backdrop, blurredBars); });
    clock_.after(1.0, [this, n] { timedOut(n); });
}

void Transitions::freeze(const QImage& contents, const QColor& backdrop, const QImage& blurredBars) {
    heldLayer_->removeAllAnimations();
    heldPicture_->setContents(contents);
    heldPicture_->setContentsGravity(capture_->contentsGravity());
    heldLayer_->setBackgroundColor(backdrop);
    heldBlur_->setContents(blurredBars);
    heldBlur_->setHidden(heldBlur_->contents().isNull());
    heldLayer_->setOpacity(1);
    heldLayer_->setHidden(false);
}

void Transitions::timedOut(std::int64_t number) {
    if (holdNumber_ == number) release();
}

void Transitions::release() {
    if (heldLayer_->isHidden() || fading_) return;
    fading_ = true;
    const bool reduce = clock_.reduceMotion();
    const Transition kind = once_.value_or(look_.transition);
    once_.reset();
    const bool brief = brief_;
    brief_ = false;
    const std::int64_t n = holdNumber_;
    Transaction::begin();
    Transaction::setDisableActions(false);
    Transaction::setCompletion([this, alive = clock_.token(), n] {
        if (alive) done(n);
    });
    if (reduce || kind == Transition::cut) {
        fade(!reduce && !brief, brief ? 0.12 : reduce ? 0.25 : duration());
    } else if (brief) {
        fade(false, 0.12);
    } else {
        const double d = duration();
        switch (kind) {
        case Transition::slide:
            slide(d);
            break;
        case Transition::zoom:
            zoom(d);
            break;
        case Transition::flip:
            flip(d);
            break;
        case Transition::cube:
            cube(d);
            break;
        case Transition::iris:
            iris(d);
            break;
        case Transition::blur:
            blur(d);
            break;
        case Transition::cut:
        case Transition::fade:
            fade(true, d);
            break;
        }
    }
    Transaction::commit();
}

void Transitions::done(std::int64_t number) {
    if (holdNumber_ == number) drop();
}

void Transitions::drop() {
    ++holdNumber_;
    fading_ = false;
    withoutActions([&] {
        heldLayer_->removeAllAnimations();
        heldLayer_->setHidden(true);
        heldPicture_->setContents(QImage());
        heldBlur_->setContents(QImage());
    });
    withoutActions([&] { reset(); });
}

void Transitions::reset() {
    for (const auto& l : {capture_, heldLayer_}) {
        l->removeAllAnimations();
        l->setTransform(QMatrix4x4());
        l->setDoubleSided(true);
        l->setBlurFilter(false);
        l->setMask(nullptr);
        l->setZPosition(0);
    }
    irisRing_->removeAllAnimations();
    irisRing_->setOpacity(0);
    host_->setSublayerTransform(QMatrix4x4());
}

// --- the transitions

void Transitions::fade(bool settle, double d) {
    addKept(heldLayer_, Animation::basic(LayerProperty::opacity, 1.0, 0.0, d, motion()), "transition.opacity");
    if (settle)
        addKept(capture_,
                Animation::basic(LayerProperty::transform, scaled(1.015), QMatrix4x4(), d,
                                 TimingCurve::bezier(0.2, 0, 0.1, 1)),
                "transition.transform");
}

void Transitions::slide(double d) {
    const Way w = wayOf(look_.transitionDirection, stage_.width(), stage_.height());
    withoutActions([&] {
        heldLayer_->setBackgroundColor(Qt::transparent);
        heldBlur_->setHidden(true);
    });
    addKept(heldLayer_,
            Animation::keyframes(
                LayerProperty::transform,
                {QMatrix4x4(), translated(w.dx / 2, w.dy / 2) * scaled(0.92), translated(w.dx, w.dy)}, d,
                motion()),
            "transition.transform");
    addKept(capture_,
            Animation::keyframes(
                LayerProperty::transform,
                {translated(-w.dx, -w.dy), translated(-w.dx / 2, -w.dy / 2) * scaled(0.92), QMatrix4x4()}, d,
                motion()),
            "transition.transform");
}

void Transitions::zoom(double d) {
    withoutActions([&] {
        heldLayer_->setBackgroundColor(Qt::transparent);
        heldBlur_->setHidden(true);
    });
    addKept(heldLayer_, Animation::basic(LayerProperty::transform, QMatrix4x4(), scaled(1.7), d, motion()),
            "transition.transform");
    addKept(heldLayer_, Animation::basic(LayerProperty::opacity, 1.0, 0.0, 0.8 * d, TimingCurve::easeIn()),
            "transition.opacity");
    addKept(capture_,
            Animation::basic(LayerProperty::transform, scaled(0.82), QMatrix4x4(), d,
                             TimingCurve::bezier(0.2, 0.9, 0.3, 1)),
            "transition.transform");
    addKept(capture_, Animation::basic(LayerProperty::opacity, 0.0, 1.0, 0.6 * d, motion()),
            "transition.opacity");
}

void Transitions::flip(double d) {
    const Way w = wayOf(look_.transitionDirection, stage_.width(), stage_.height());
    withoutActions([&] {
        host_->setSublayerTransform(perspective(stage_.width()));
        heldLayer_->setDoubleSided(false);
        capture_->setDoubleSided(false);
    });
    std::vector<LayerValue> held, live;
    for (int i = 0; i <= 12; ++i) {
        const double t = i / 12.0;
        const double k = 1 + 0.14 * std::sin(-M_PI * t);
        held.emplace_back(scaled(k) * rotated(-M_PI * t * w.sign, w.axis));
        live.emplace_back(scaled(k) * rotated(M_PI * (1 - t) * w.sign, w.axis));
    }
    addKept(heldLayer_, Animation::keyframes(LayerProperty::transform, held, d, motion()),
            "transition.transform");
    addKept(capture_, Animation::keyframes(LayerProperty::transform, live, d, motion()),
            "transition.transform");
}

void Transitions::cube(double d) {
    using Direction = StageSettingsTypes::Direction;
    const Way w = wayOf(look_.transitionDirection, stage_.width(), stage_.height());
    const bool sideways =
        look_.transitionDirection == Direction::left || look_.transitionDirection == Direction::right;
    const double h = (sideways ? stage_.width() : stage_.height()) / 2;
    withoutActions([&] {
        host_->setSublayerTransform(perspective(stage_.width()));
        heldLayer_->setDoubleSided(false);
        capture_->setDoubleSided(false);
        heldLayer_->setZPosition(1);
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
    addKept(heldLayer_, Animation::keyframes(LayerProperty::transform, held, d, motion()),
            "transition.transform");
    addKept(capture_, Animation::keyframes(LayerProperty::transform, live, d, motion()),
            "transition.transform");
    addKept(heldLayer_, Animation::basic(LayerProperty::opacity, 1.0, 0.35, d, motion()),
            "transition.opacity");
}

void Transitions::iris(double d) {
    const QRectF b = stage_.bounds();
    const QPointF c = stage_.pointer ? stage_.viewPoint(*stage_.pointer).qt() : b.center();
    double radius = 0;
    for (const QPointF corner : {b.topLeft(), b.topRight(), b.bottomLeft(), b.bottomRight()})
        radius = std::max(radius, std::hypot(corner.x() - c.x(), corner.y() - c.y()));
    radius += 40;
    const QRectF grown = b.adjusted(-4, -4, 4, 4);
    const auto curve = TimingCurve::bezier(0.55, 0, 0.25, 1);
    auto mask = ShapeLayer::make();
    withoutActions([&] {
        mask->setFrame(heldLayer_->bounds());
        mask->setFillRule(Qt::OddEvenFill);
        mask->setPath(irisPath(grown, c, radius));
        heldLayer_->setMask(mask);
        irisRing_->setLineWidth(std::max(3.0, 0.006 * stage_.height()));
        irisRing_->setPath(circle(c, radius));
    });
    addKept(
        mask,
        Animation::basic(LayerProperty::path, irisPath(grown, c, 1), irisPath(grown, c, radius), d, curve),
        "transition.path");
    addKept(irisRing_, Animation::basic(LayerProperty::path, circle(c, 1), circle(c, radius), d, curve),
            "transition.path");
    addKept(irisRing_, Animation::keyframes(LayerProperty::opacity, {0.0, 1.0, 1.0, 0.0}, d),
            "transition.opacity");
}

void Transitions::blur(double d) {
    const double r = std::max(0.05, look_.transitionBlur) * 0.1 * stage_.height();
    withoutActions([&] {
        heldLayer_->setBlurFilter(true);
        heldLayer_->setBlurRadius(0);
        capture_->setBlurFilter(true);
        capture_->setBlurRadius(0);
    });
    const QString key = QStringLiteral("transition.filters.blur.inputRadius");
    addKept(heldLayer_, Animation::basic(LayerProperty::blurRadius, 0.0, r, 0.6 * d, motion()), key);
    addKept(heldLayer_, Animation::keyframes(LayerProperty::opacity, {1.0, 1.0, 0.0}, d, motion()),
            "transition.opacity");
    addKept(capture_, Animation::keyframes(LayerProperty::blurRadius, {r, r, 0.0}, d, motion()), key);
}

} // namespace vx
