#include "stage/elements/Veil.h"

#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

namespace vx {

Veil::Veil(const StageState& stage, Layer::Ptr picture) : stage_(stage), picture_(std::move(picture)) {
    withoutActions([&] {
        veilLayer_->setBackgroundColor(blackAt(0.5));
        veilLayer_->setOpacity(0);
        darkBox(veilCard_, 0.78);
        textLook(veilTitleLayer_, whiteAt(0.92), Qt::AlignHCenter, TextTruncation::end);
        textLook(veilSubtitleLayer_, whiteAt(0.62), Qt::AlignHCenter, TextTruncation::end);
        veilLayer_->addSublayer(veilCard_);
        veilLayer_->addSublayer(veilTitleLayer_);
        veilLayer_->addSublayer(veilSubtitleLayer_);
    });
}

void Veil::set(std::optional<VeilText> veil) {
    veil_ = std::move(veil);
    withoutActions([&] { layout(); });
    const QString blurKey = keyPathName(LayerProperty::blurRadius);
    if (veil_) {
        // The picture is blurred at once: easing the blur in would show the private picture
        // sharp for a moment. Only the darkening and the card fade in.
        withoutActions([&] {
            picture_->removeAnimation(blurKey);
            picture_->setBlurRadius(blurRadius);
            picture_->setBlurFilter(true);
        });
        animateChanges(0.25, TimingCurve::standard(), [&] { veilLayer_->setOpacity(1); });
        return;
    }
    animateChanges(
        0.25, TimingCurve::standard(),
        [&] {
            veilLayer_->setOpacity(0);
            picture_->setBlurRadius(0);
        },
        [this, alive = lifetime_.token()] {
            // A veil set again while this one faded keeps its blur.
            if (alive && !veil_) withoutActions([&] { picture_->setBlurFilter(false); });
        });
}

void Veil::layout() {
    veilLayer_->setFrame(stage_.bounds());
    const double w = stage_.width(), h = stage_.height();
    if (!veil_ || h <= 0) return;
    const auto& [title, subtitle] = *veil_;
    const double t = std::max(14.0, 0.05 * h);
    const double s = std::max(11.0, 0.03 * h);
    const double block = 1.5 * t + 1.6 * s;
    const double midX = w / 2, midY = h / 2;
    const double top = midY + block / 2; // y up: the block's upper edge
    const QFont titleFont = TextLayer::systemFont(t, QFont::DemiBold);
    const QFont subtitleFont = TextLayer::systemFont(s, QFont::Normal);
    const double tw = TextLayer::lineWidth(titleFont, title);
    const double sw = TextLayer::lineWidth(subtitleFont, subtitle);
    const double padX = 1.1 * t;
    const double cardW = std::min(0.9 * w, 2 * padX + std::max(tw, sw));
    const double cardH = block + 1.2 * padX;
    veilCard_->setFrame(QRectF(midX - cardW / 2, midY - cardH / 2, cardW, cardH));
    veilCard_->setCornerRadius(0.7 * t);
    veilTitleLayer_->setString(title);
    veilTitleLayer_->setFont(titleFont);
    veilTitleLayer_->setFrame(QRectF(0.1 * w, top - 1.5 * t, 0.8 * w, 1.5 * t));
    veilSubtitleLayer_->setString(subtitle);
    veilSubtitleLayer_->setFont(subtitleFont);
    veilSubtitleLayer_->setFrame(QRectF(0.1 * w, top - 1.5 * t - 1.6 * s, 0.8 * w, 1.6 * s));
}

} // namespace vx
