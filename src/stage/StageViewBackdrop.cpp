// The letterbox backdrop: the stage's colour, or the picture blurred behind its own bars.
#include "stage/BackdropBlur.h"
#include "stage/StageView.h"

#include "base/Async.h"
#include "base/Clock.h"
#include "base/SerialQueue.h"
#include "stage/layers/Transaction.h"

#include <QPointer>

namespace vx {

namespace {
std::shared_ptr<SerialQueue> processBackdropQueue() {
    static const std::shared_ptr<SerialQueue> queue = makeThreadQueue(QStringLiteral("velantrix.backdrop"));
    return queue;
}
} // namespace

bool StageView::needsBackdropBlur() const {
    const double w = width(), h = height();
    if (!blurredBackdrop || !hasPicture_ || fill_ || w <= 0 || h <= 0 || sourceAspect_ <= 0) return false;
    // A picture within half a percent of the stage's shape leaves only hairline bars.
    return std::abs(sourceAspect_ / (w / h) - 1) > 0.005;
}

void StageView::updateBackdropBlur() {
    const bool need = needsBackdropBlur();
    if (need == blurLayer->isHidden()) withoutActions([&] { blurLayer->setHidden(!need); });
    if (need) {
        if (blurTimer_) return;
        refreshBackdropBlur();
        blurTimer_ = std::make_unique<Timer>(clock_);
        // The timer dies with the view, so it never fires for a view that is gone.
        blurTimer_->start(blurInterval, true, [this] { refreshBackdropBlur(); });
        return;
    }
    if (!blurTimer_ && blurLayer->contents().isNull()) return;
    blurTimer_.reset();
    blurStamp.reset();
    ++blurGeneration_;
    withoutActions([&] {
        blurLayer->setContents(QImage());
        if (blurPrevious_) blurPrevious_->setContents(QImage());
    });
}

void StageView::refreshBackdropBlur() {
    if (blurBusy || !needsBackdropBlur()) return;
    const QImage frame = captureLayer->contents();
    if (frame.isNull()) return;
    if (blurStamp == frame.cacheKey()) return;
    blurStamp = frame.cacheKey();
    blurBusy = true;
    if (!backdropQueue_) backdropQueue_ = processBackdropQueue();
    QPointer<StageView> self(this);
    const std::uint64_t generation = blurGeneration_;
    backdropQueue_->post([self, frame, generation] {
        QImage image = blurredBackdropImage(frame);
        onMain([self, image = std::move(image), generation] {
            if (self) self->showBlurredBackdrop(image, generation);
        });
    });
}

void StageView::showBlurredBackdrop(const QImage& image, std::uint64_t generation) {
    blurBusy = false;
    if (image.isNull() || generation != blurGeneration_ || !needsBackdropBlur()) return;
    // Contents do not animate: the old blur lies on top in a layer of its own and fades out.
    withoutActions([&] {
        if (!blurPrevious_) {
            blurPrevious_ = Layer::make();
            blurPrevious_->setContentsGravity(ContentsGravity::resizeAspectFill);
            blurLayer->addSublayer(blurPrevious_);
        }
        blurPrevious_->setFrame(QRectF(QPointF(0, 0), blurLayer->bounds().size()));
        blurPrevious_->setContents(blurLayer->contents());
        blurPrevious_->setOpacity(0);
        blurLayer->setContents(image);
    });
    blurPrevious_->addAnimation(Animation::basic(LayerProperty::opacity, 1.0, 0.0, 0.2), "crossFade");
}

void StageView::blurBackdropNow() {
    if (!needsBackdropBlur()) return;
    const QImage frame = captureLayer->contents();
    if (frame.isNull()) return;
    withoutActions([&] { blurLayer->setContents(blurredBackdropImage(frame)); });
}

} // namespace vx
