#include "stage/elements/Keycaps.h"

#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

namespace vx {

Keycaps::Keycaps(const StageState& stage, std::shared_ptr<Clock> clock)
    : stage_(stage), clock_(std::move(clock), nullptr) {
    withoutActions([&] {
        darkBox(keysBox_, 0.74);
        keysBox_->setOpacity(0);
        textLook(keysLabel_, Qt::white, Qt::AlignHCenter, TextTruncation::none);
        keysBox_->addSublayer(keysLabel_);
    });
}

void Keycaps::layout() {
    const double f = std::max(14.0, 0.05 * stage_.height());
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold, true);
    const double tw = TextLayer::lineWidth(font, text_);
    const double pad = 0.7 * f;
    const double boxW = tw + 2 * pad + 4;
    const double boxH = 1.9 * f;
    keysBox_->setFrame(QRectF(stage_.width() / 2 - boxW / 2, bottom_, boxW, boxH));
    keysBox_->setCornerRadius(0.26 * boxH);
    keysLabel_->setString(text_);
    keysLabel_->setFont(font);
    keysLabel_->setFrame(QRectF(pad, (boxH - 1.25 * f) / 2, boxW - 2 * pad, 1.25 * f));
}

void Keycaps::setBottom(double bottom) {
    bottom_ = bottom;
    if (!text_.isEmpty()) withoutActions([&] { layout(); });
}

void Keycaps::show(const QString& text) {
    text_ = text;
    const std::int64_t n = ++number_;
    if (!text.isEmpty() && stage_.height() > 0) withoutActions([&] { layout(); });
    if (keysBox_->opacity() != 1)
        animateChanges(0.15, TimingCurve::standard(), [&] { keysBox_->setOpacity(1); });
    clock_.after(1.4, [this, n] { ended(n); });
}

void Keycaps::ended(std::int64_t number) {
    if (number != number_ || keysBox_->opacity() == 0) return;
    animateChanges(0.4, TimingCurve::standard(), [&] { keysBox_->setOpacity(0); });
}

void Keycaps::hide() {
    ++number_;
    if (keysBox_->opacity() != 0) animateChanges(0.4, TimingCurve::linear(), [&] { keysBox_->setOpacity(0); });
}

} // namespace vx
