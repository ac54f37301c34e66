#include "stage/layers/Layer.h"

#include "stage/layers/Transaction.h"
#include "base/Clock.h"

#include <algorithm>

namespace vx {

struct Layer::Running {
    QString key;
    Animation animation;
    std::vector<KeyPath> paths;
    std::optional<double> begin; // absolute time of the first frame (delay included)
    std::uint64_t id = 0;
    std::shared_ptr<TransactionCompletion> completion;
    TimerId endTimer = 0;

    double end() const { return *begin + animation.duration; }
};

namespace {

QMatrix4x4 applyPart(const QMatrix4x4& base, TransformPart part, const LayerValue& v) {
    if (part == TransformPart::whole) return std::get<QMatrix4x4>(v);
    const double d = std::holds_alternative<double>(v) ? std::get<double>(v) : 0.0;
    QMatrix4x4 m = base;
    switch (part) {
    case TransformPart::scale:
        m.scale(float(d), float(d), 1.0f);
        break;
    case TransformPart::translationX:
        m.translate(float(d), 0, 0);
        break;
    case TransformPart::translationY:
        m.translate(0, float(d), 0);
        break;
    case TransformPart::whole:
        break;
    }
    return m;
}

} // namespace

Layer::Ptr Layer::make() {
    return Ptr(new Layer());
}

Layer::Layer() {
    auto& m = model_;
    m[std::size_t(LayerProperty::opacity)] = 1.0;
    m[std::size_t(LayerProperty::transform)] = QMatrix4x4();
    m[std::size_t(LayerProperty::sublayerTransform)] = QMatrix4x4();
    m[std::size_t(LayerProperty::position)] = QPointF();
    m[std::size_t(LayerProperty::bounds)] = QRectF();
    m[std::size_t(LayerProperty::zPosition)] = 0.0;
    m[std::size_t(LayerProperty::backgroundColor)] = QColor(Qt::transparent);
    m[std::size_t(LayerProperty::cornerRadius)] = 0.0;
    m[std::size_t(LayerProperty::borderWidth)] = 0.0;
    m[std::size_t(LayerProperty::borderColor)] = QColor(Qt::black);
    m[std::size_t(LayerProperty::shadowColor)] = QColor(Qt::black);
    m[std::size_t(LayerProperty::shadowOpacity)] = 0.0;
    m[std::size_t(LayerProperty::shadowRadius)] = 3.0;
    m[std::size_t(LayerProperty::shadowOffset)] = QPointF(0, -3);
    m[std::size_t(LayerProperty::blurRadius)] = 0.0;
    m[std::size_t(LayerProperty::path)] = QPainterPath();
    m[std::size_t(LayerProperty::fillColor)] = QColor(Qt::black);
    m[std::size_t(LayerProperty::strokeColor)] = QColor(Qt::transparent);
    m[std::size_t(LayerProperty::lineWidth)] = 1.0;
    m[std::size_t(LayerProperty::strokeEnd)] = 1.0;
    m[std::size_t(LayerProperty::foregroundColor)] = QColor(Qt::white);
}

Layer::~Layer() {
    for (auto& s : sublayers_)
        s->superlayer_ = nullptr;
    if (mask_) mask_->superlayer_ = nullptr;
    auto clk = clock();
    for (auto& r : running_) {
        if (r.endTimer && clk) clk->cancel(r.endTimer);
        if (r.completion) r.completion->release(true);
    }
}

// --- tree

void Layer::addSublayer(const Ptr& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const Ptr& layer, std::size_t index) {
    Q_ASSERT(layer && layer.get() != this);
    const Ptr keep = layer;
    keep->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), keep);
    keep->superlayer_ = this;
    if (auto clk = clock()) keep->startPending(clk);
    bump(true);
}

void Layer::removeFromSuperlayer() {
    Layer* parent = superlayer_;
    if (!parent) return;
    auto& list = parent->sublayers_;
    const auto it = std::find_if(list.begin(), list.end(), [this](const Ptr& p) { return p.get() == this; });
    superlayer_ = nullptr;
    if (it != list.end()) {
        const Ptr keep = *it; // this layer may be owned only by its parent
        list.erase(it);
        parent->bump(true);
    }
}

void Layer::setClock(std::shared_ptr<Clock> clock) {
    clock_ = std::move(clock);
    if (clock_) startPending(clock_);
}

std::shared_ptr<Clock> Layer::clock() const {
    const Layer* l = this;
    while (l->superlayer_)
        l = l->superlayer_;
    return l->clock_;
}

// --- properties

void Layer::setAnchorPoint(const QPointF& a) {
    assign(anchor_, a, false);
}

QRectF Layer::frame() const {
    const QRectF b = bounds();
    const QPointF p = position();
    return QRectF(p.x() - anchor_.x() * b.width(), p.y() - anchor_.y() * b.height(), b.width(), b.height());
}

void Layer::setFrame(const QRectF& r) {
    QRectF b = bounds();
    b.setSize(r.size());
    setBounds(b);
    setPosition(QPointF(r.x() + anchor_.x() * r.width(), r.y() + anchor_.y() * r.height()));
}

void Layer::setHidden(bool hidden) {
    assign(hidden_, hidden, false);
}

void Layer::setMasksToBounds(bool on) {
    assign(masksToBounds_, on, true);
}

void Layer::setDoubleSided(bool on) {
    assign(doubleSided_, on, false);
}

void Layer::setAllowsGroupOpacity(bool on) {
    assign(groupOpacity_, on, false);
}

void Layer::setContents(const QImage& image) {
    setContents(image, QImage());
}

void Layer::setContents(const QImage& image, const QImage& shownCopy) {
    if (image.isNull() && contents_.isNull()) return;
    contents_ = image;
    shownCopy_ = image.isNull() ? QImage() : shownCopy;
    contentChanged();
}

void Layer::setContentsGravity(ContentsGravity g) {
    assign(gravity_, g, true);
}

void Layer::setMask(Ptr mask) {
    if (mask == mask_) return;
    if (mask_) mask_->superlayer_ = nullptr;
    mask_ = std::move(mask);
    if (mask_) {
        mask_->removeFromSuperlayer();
        mask_->superlayer_ = this; // so it finds the clock and reports its changes
    }
    placementChanged();
}

void Layer::setBlurFilter(bool on) {
    assign(blurFilter_, on, false);
}

void Layer::set(LayerProperty p, LayerValue v) {
    auto& slot = model_[std::size_t(p)];
    if (slot == v) return;
    if (!Transaction::disableActions() && Transaction::animationDuration() > 0) {
        if (auto clk = clock()) {
            const LayerValue from = presentedValue(p);
            slot = std::move(v);
            addAnimation(Animation::basic(p, from, slot, Transaction::animationDuration(),
                                          Transaction::animationCurve()),
                         keyPathName(p));
            return;
        }
    }
    slot = std::move(v);
    isPlacementProperty(p) ? placementChanged() : contentChanged();
}

void Layer::contentChanged() {
    bump(true);
}
void Layer::placementChanged() {
    bump(false);
}

void Layer::bump(bool content) {
    ++treeVersion_;
    if (content) ++rasterVersion_;
    Layer* root = this;
    for (Layer* l = superlayer_; l; l = l->superlayer_) {
        ++l->treeVersion_;
        ++l->rasterVersion_;
        root = l;
    }
    if (root->treeObserver_) root->treeObserver_();
}

// --- animations

void Layer::addAnimation(const Animation& animation, const QString& key) {
    removeAnimation(key);
    Running r;
    r.key = key;
    r.animation = animation;
    r.id = nextAnimationId_++;
    animation.collectKeyPaths(r.paths);
    auto clk = clock();
    if (auto completion = Transaction::currentCompletion()) {
        r.completion = completion;
        completion->retain(clk);
    }
    running_.push_back(std::move(r));
    if (clk) schedule(running_.back(), clk);
    bump(false);
}

void Layer::schedule(Running& r, const std::shared_ptr<Clock>& clock) {
    r.begin = clock->now() + r.animation.delay;
    std::weak_ptr<Layer> weak = weak_from_this();
    const std::uint64_t id = r.id;
    r.endTimer = clock->schedule(r.end() - clock->now(), [weak, id] {
        if (auto self = weak.lock()) self->animationEnded(id);
    });
}

void Layer::startPending(const std::shared_ptr<Clock>& clock) {
    for (auto& r : running_)
        if (!r.begin) schedule(r, clock);
    if (mask_) mask_->startPending(clock);
    for (auto& s : sublayers_)
        s->startPending(clock);
}

void Layer::animationEnded(std::uint64_t id) {
    const auto it =
        std::find_if(running_.begin(), running_.end(), [id](const Running& r) { return r.id == id; });
    if (it == running_.end()) return;
    it->endTimer = 0;
    auto completion = std::move(it->completion);
    if (it->animation.removedOnCompletion) {
        running_.erase(it);
        bump(false);
    }
    if (completion) completion->release(false);
}

void Layer::dropRunning(std::size_t index, bool later) {
    Running r = std::move(running_[index]);
    running_.erase(running_.begin() + std::ptrdiff_t(index));
    if (r.endTimer)
        if (auto clk = clock()) clk->cancel(r.endTimer);
    bump(false);
    if (r.completion) r.completion->release(later);
}

void Layer::removeAnimation(const QString& key) {
    for (std::size_t i = 0; i < running_.size(); ++i)
        if (running_[i].key == key) {
            dropRunning(i, true);
            return;
        }
}

void Layer::removeAllAnimations() {
    while (!running_.empty())
        dropRunning(running_.size() - 1, true);
}

bool Layer::hasAnimation(const QString& key) const {
    return animation(key) != nullptr;
}

const Animation* Layer::animation(const QString& key) const {
    for (const auto& r : running_)
        if (r.key == key) return &r.animation;
    return nullptr;
}

std::vector<QString> Layer::animationKeys() const {
    std::vector<QString> keys;
    for (const auto& r : running_)
        keys.push_back(r.key);
    return keys;
}

LayerValues Layer::presentedValues(double now) const {
    LayerValues out = model_;
    for (const auto& r : running_) {
        if (!r.begin) continue;
        const Animation& a = r.animation;
        double elapsed = now - *r.begin;
        const bool back = a.fillMode == FillMode::backwards || a.fillMode == FillMode::both;
        const bool forward = a.fillMode == FillMode::forwards || a.fillMode == FillMode::both;
        if (elapsed < 0) {
            if (!back) continue;
            elapsed = 0;
        } else if (elapsed > a.duration) {
            if (a.removedOnCompletion || !forward) continue;
            elapsed = a.duration;
        }
        for (const KeyPath& kp : r.paths) {
            auto v = a.valueAt(kp, elapsed);
            if (!v) continue;
            auto& slot = out[std::size_t(kp.property)];
            if (kp.property == LayerProperty::transform || kp.property == LayerProperty::sublayerTransform)
                slot = applyPart(std::get<QMatrix4x4>(slot), kp.part, *v);
            else if (v->index() == slot.index())
                slot = std::move(*v);
        }
    }
    return out;
}

LayerValue Layer::presentedValue(LayerProperty p) const {
    if (running_.empty()) return model_[std::size_t(p)];
    auto clk = clock();
    return clk ? presentedValues(clk->now())[std::size_t(p)] : model_[std::size_t(p)];
}

bool Layer::animatesOwnContent() const {
    for (const auto& r : running_)
        for (const KeyPath& kp : r.paths)
            if (!isPlacementProperty(kp.property)) return true;
    return false;
}

bool Layer::animatesBetween(double since, double now) const {
    for (const auto& r : running_)
        if (r.begin && *r.begin <= now && r.end() > since) return true;
    if (mask_ && mask_->animatesBetween(since, now)) return true;
    for (const auto& s : sublayers_)
        if (s->animatesBetween(since, now)) return true;
    return false;
}

} // namespace vx
