#include "stage/elements/Backdrop.h"

#include "base/Async.h"
#include "base/SerialQueue.h"
#include "stage/elements/BackdropBlur.h"
#include "stage/layers/Transaction.h"

namespace vx {

namespace {
std::shared_ptr<SerialQueue> processBackdropQueue() {
    static const std::shared_ptr<SerialQueue> queue = makeThreadQueue(QStringLiteral("velantrix.backdrop"));
    return queue;
}
} // namespace

Backdrop::Backdrop(const StageState& stage, Layer::Ptr capture, std::shared_ptr<Clock> clock)
    : stage_(stage), capture_(std::move(capture)), clock_(std::move(clock)) {
    withoutActions([&] {
        blurLayer_->setContentsGravity(ContentsGravity::resizeAspectFill);
        blurLayer_->setMasksToBounds(true);
        blurLayer_->setHidden(true);
    });
}

Backdrop::~Backdrop() = default;

void Backdrop::apply(const BackdropLook& look) {
    const bool blurChanged = look.blurredBackdrop != look_.blurredBackdrop;
    look_ = look;
    if (blurChanged) update();
}

void Backdrop::layout() {
    blurLayer_->setFrame(stage_.bounds());
}

bool Backdrop::needsBlur() const {
    const double w = stage_.width(), h = stage_.height(), aspect = stage_.sourceAspect;
    if (!look_.blurredBackdrop || !stage_.hasPicture || stage_.fill || w <= 0 || h <= 0 || aspect <= 0)
        return false;
    // A picture within half a percent of the stage's shape leaves only hairline bars.
    return std::abs(aspect / (w / h) - 1) > 0.005;
}

void Backdrop::update() {
    const bool need = needsBlur();
    if (need == blurLayer_->isHidden()) withoutActions([&] { blurLayer_->setHidden(!need); });
    if (need) {
        if (timer_) return;
        refresh();
        timer_ = std::make_unique<Timer>(clock_);
        // The timer dies with the backdrop, so it never fires for one that is gone.
        timer_->start(interval, true, [this] { refresh(); });
        return;
    }
    if (!timer_ && blurLayer_->contents().isNull()) return;
    timer_.reset();
    stamp_.reset();
    ++generation_;
    withoutActions([&] {
        blurLayer_->setContents(QImage());
        if (previous_) previous_->setContents(QImage());
    });
}

QImage Backdrop::shownBlur() const {
    return blurLayer_->isHidden() ? QImage() : blurLayer_->contents();
}

void Backdrop::refresh() {
    if (busy_ || !needsBlur()) return;
    const QImage frame = capture_->contents();
    if (frame.isNull()) return;
    if (stamp_ == frame.cacheKey()) return;
    stamp_ = frame.cacheKey();
    busy_ = true;
    if (!queue_) queue_ = processBackdropQueue();
    const std::uint64_t generation = generation_;
    queue_->post([this, alive = lifetime_.token(), frame, generation] {
        QImage image = blurredBackdropImage(frame);
        onMain([this, alive, image = std::move(image), generation] {
            if (alive) showBlur(image, generation);
        });
    });
}

void Backdrop::showBlur(const QImage& image, std::uint64_t generation) {
    busy_ = false;
    if (image.isNull() || generation != generation_ || !needsBlur()) return;
    // Contents do not animate: the old blur lies on top in a layer of its own and fades out.
    withoutActions([&] {
        if (!previous_) {
            previous_ = Layer::make();
            previous_->setContentsGravity(ContentsGravity::resizeAspectFill);
            blurLayer_->addSublayer(previous_);
        }
        previous_->setFrame(QRectF(QPointF(0, 0), blurLayer_->bounds().size()));
        previous_->setContents(blurLayer_->contents());
        previous_->setOpacity(0);
        blurLayer_->setContents(image);
    });
    previous_->addAnimation(Animation::basic(LayerProperty::opacity, 1.0, 0.0, 0.2), "crossFade");
}

void Backdrop::blurNow() {
    if (!needsBlur()) return;
    const QImage frame = capture_->contents();
    if (frame.isNull()) return;
    withoutActions([&] { blurLayer_->setContents(blurredBackdropImage(frame)); });
}

} // namespace vx
