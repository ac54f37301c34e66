#include "stage/elements/Captions.h"

#include "stage/elements/ElementLooks.h"
#include "stage/layers/Transaction.h"

namespace vx {

namespace {
// One line's height as the wrapped measurement counts it.
double lineHeight(const QFont& font) {
    const QFontMetricsF m = TextLayer::metrics(font);
    return m.ascent() + m.descent() + m.leading();
}
} // namespace

Captions::Captions(const StageState& stage) : stage_(stage) {
    withoutActions([&] {
        darkBox(captionBox_, 0.74);
        captionBox_->setHidden(true);
        textLook(captionLabel_, Qt::white, Qt::AlignHCenter, TextTruncation::end);
        captionBox_->addSublayer(captionLabel_);
        darkBox(liveBox_, 0.74);
        liveBox_->setOpacity(0);
        textLook(liveLabel_, Qt::white, Qt::AlignHCenter, TextTruncation::none);
        liveLabel_->setWrapped(true);
        liveBox_->addSublayer(liveLabel_);
    });
}

bool Captions::apply(const CaptionLook& look) {
    if (look == look_) return false;
    look_ = look;
    return true;
}

bool Captions::setLiveCaption(const QString& text) {
    if (text == live_) return false;
    live_ = text;
    return true;
}

int Captions::liveCaptionLines(double height, const QFont& font) {
    return std::round(height / lineHeight(font)) < 2 ? 1 : 2;
}

QString Captions::lastWordsThatFit(const QString& text, const QFont& font, int lines, double width) {
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const double limit = lines * lineHeight(font) + 1;
    while (words.size() > 1) {
        const QString joined = words.join(QLatin1Char(' '));
        if (TextLayer::wrappedSize(font, joined, width).height() <= limit) return joined;
        words.removeFirst();
    }
    return words.join(QLatin1Char(' '));
}

std::optional<double> Captions::layout() {
    const double w = stage_.width(), h = stage_.height();
    if (h <= 0) return std::nullopt;
    const double base = 0.07 * h, gap = 0.02 * h;
    const QString live = live_.trimmed();
    double stack = base;
    if (!live.isEmpty()) {
        withoutActions([&] {
            const double f = std::max(12.0, 0.04 * h);
            const QFont font = TextLayer::systemFont(f, QFont::Medium);
            const double pad = 0.8 * f, maxW = 0.8 * w, tw = maxW - 2 * pad;
            const QString shown = lastWordsThatFit(live, font, 2, tw);
            const QSizeF measured = TextLayer::wrappedSize(font, shown, tw);
            const int lines = liveCaptionLines(measured.height(), font);
            const double textH = lines * 1.3 * f;
            const double boxH = pad + textH;
            const double boxW = std::min(maxW, std::max(measured.width(), 4 * f) + 2 * pad + 4);
            liveBox_->setFrame(QRectF(w / 2 - boxW / 2, base, boxW, boxH));
            liveBox_->setCornerRadius(std::min(pad, 0.3 * boxH));
            liveLabel_->setString(shown);
            liveLabel_->setFont(font);
            liveLabel_->setFrame(QRectF(pad, pad / 2 - 0.04 * f, boxW - 2 * pad, textH));
            stack = base + boxH + gap;
        });
    }
    // Hidden, the box keeps its last frame and text so that it fades out as it was.
    const double target = live.isEmpty() ? 0 : 1;
    if (liveBox_->opacity() != target)
        animateChanges(target > 0 ? 0.15 : 0.4, TimingCurve::standard(),
                       [&] { liveBox_->setOpacity(target); });
    withoutActions([&] { stack = layoutCaptionBox(stack, gap); });
    return stack;
}

double Captions::layoutCaptionBox(double stack, double gap) {
    const QString text = look_.caption.trimmed();
    const bool shown = look_.captionOn && !text.isEmpty();
    captionBox_->setHidden(!shown);
    if (!shown) return stack;
    const double w = stage_.width(), h = stage_.height();
    const double f = std::max(13.0, 0.045 * h);
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold);
    const double tw = TextLayer::lineWidth(font, text);
    const double pad = 0.9 * f, maxW = 0.86 * w, boxH = 2.1 * f, lineH = 1.3 * f;
    const double boxW = std::min(maxW, tw + 2 * pad + 4);
    captionBox_->setFrame(QRectF(w / 2 - boxW / 2, stack, boxW, boxH));
    captionBox_->setCornerRadius(0.32 * boxH);
    captionLabel_->setString(text);
    captionLabel_->setFont(font);
    captionLabel_->setFrame(QRectF(pad, (boxH - lineH) / 2 - 0.04 * f, boxW - 2 * pad, lineH));
    return stack + boxH + gap;
}

} // namespace vx
