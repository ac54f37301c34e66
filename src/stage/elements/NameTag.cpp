#include "stage/elements/NameTag.h"

#include "base/OneLine.h"
#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

namespace vx {

using NameTagSpot = StageSettingsTypes::NameTagSpot;
using NameTagSize = StageSettingsTypes::NameTagSize;

NameTag::NameTag(const StageState& stage, std::shared_ptr<Clock> clock, std::shared_ptr<ReduceMotion> reduceMotion,
                 std::function<std::vector<QRectF>()> obstacles)
    : stage_(stage), obstacles_(std::move(obstacles)), clock_(std::move(clock), std::move(reduceMotion)) {
    withoutActions([&] {
        darkBox(nameBox_, 0.74);
        nameBox_->setOpacity(0);
        nameIcon_->setContentsGravity(ContentsGravity::resizeAspect);
        textLook(nameLabel_, Qt::white, Qt::AlignLeft, TextTruncation::end);
        nameBox_->addSublayer(nameIcon_);
        nameBox_->addSublayer(nameLabel_);
    });
}

void NameTag::apply(const NameTagLook& look) {
    if (look == look_) return;
    look_ = look;
    layout();
}

void NameTag::layout() {
    if (!text_.isEmpty() && stage_.height() > 0) withoutActions([&] { place(); });
}

void NameTag::show(const QImage& icon, const QString& text, double delay) {
    const std::int64_t n = ++number_;
    withoutActions([&] { nameBox_->setOpacity(0); });
    text_ = oneLine(text);
    withoutActions([&] { nameIcon_->setContents(icon); });
    layout();
    clock_.after(clock_.reduceMotion() ? 0.0 : delay, [this, n] { enter(n); });
}

void NameTag::showNow(const QImage& icon, const QString& text) {
    ++number_;
    text_ = oneLine(text);
    withoutActions([&] {
        nameIcon_->setContents(icon);
        if (!text.isEmpty() && stage_.height() > 0) place();
        nameBox_->removeAnimation("nameTag");
        // An empty tag would show the previous name, which is no longer on stage.
        nameBox_->setOpacity(text.isEmpty() ? 0 : 1);
    });
}

void NameTag::hide() {
    ++number_;
    if (nameBox_->opacity() != 0) animateChanges(0.4, TimingCurve::linear(), [&] { nameBox_->setOpacity(0); });
}

void NameTag::enter(std::int64_t number) {
    // Without a name the box still holds the previous one; it stays out of sight.
    if (number != number_ || text_.isEmpty()) return;
    animate(true);
    clock_.after(1.8, [this, number] { leave(number); });
}

void NameTag::leave(std::int64_t number) {
    if (number == number_) animate(false);
}

void NameTag::animate(bool in) {
    withoutActions([&] { nameBox_->setOpacity(in ? 1 : 0); });
    const double drop = -0.012 * stage_.height();
    auto fade = Animation::basic(LayerProperty::opacity, in ? 0.0 : 1.0, in ? 1.0 : 0.0, 0);
    auto rise = Animation::basic(kTranslationY, in ? drop : 0.0, in ? 0.0 : drop, 0);
    nameBox_->addAnimation(
        Animation::group({fade, rise}, in ? 0.35 : 0.5, TimingCurve::bezier(0.2, 0, 0.1, 1)), "nameTag");
}

void NameTag::place() {
    const double w = stage_.width(), h = stage_.height();
    const double k = look_.nameTagSize == NameTagSize::small   ? 0.03
                     : look_.nameTagSize == NameTagSize::large ? 0.065
                                                               : 0.045;
    const double f = std::max(12.0, h * k);
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold);
    const double tw = TextLayer::lineWidth(font, text_);
    const double m = 0.04 * h, p = 0.6 * f, icon = 1.6 * f, lx = p + icon + 0.7 * p;
    const double tagH = icon + p;
    const double tagW = std::min(w - 2 * m, lx + tw + 1.2 * p);
    const double top = h - m - tagH;
    double x = w / 2 - tagW / 2, y = top;
    switch (look_.nameTagSpot) {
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
    const std::vector<QRectF> obstacles = obstacles_ ? obstacles_() : std::vector<QRectF>();
    // Step off each obstacle in turn, starting over after every move; x never changes.
    for (std::size_t pass = 0; pass < obstacles.size(); ++pass) {
        const QRectF grown = QRectF(x, y, tagW, tagH).adjusted(-m / 2, -m / 2, m / 2, m / 2);
        const auto hit = std::find_if(obstacles.begin(), obstacles.end(),
                                      [&](const QRectF& o) { return o.intersects(grown); });
        if (hit == obstacles.end()) break;
        y = isTop(look_.nameTagSpot) ? hit->top() - m / 2 - tagH
                                     : hit->bottom() + m / 2; // y up: top() is the low edge
    }
    y = std::min(h - m - tagH, std::max(m, y));
    nameBox_->setFrame(QRectF(x, y, tagW, tagH));
    nameBox_->setCornerRadius(0.3 * tagH);
    nameIcon_->setFrame(QRectF(p, (tagH - icon) / 2, icon, icon));
    nameLabel_->setString(text_);
    nameLabel_->setFont(font);
    nameLabel_->setFrame(QRectF(lx, (tagH - 1.25 * f) / 2, tagW - lx - p, 1.25 * f));
}

} // namespace vx
