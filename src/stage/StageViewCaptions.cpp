// The caption stack: live caption, stage text line and keycap strip, bottom up.
#include "stage/StageView.h"

#include "stage/layers/Transaction.h"

namespace vx {

namespace {
// One line's height as the wrapped measurement counts it.
double lineHeight(const QFont& font) {
    const QFontMetricsF m = TextLayer::metrics(font);
    return m.ascent() + m.descent() + m.leading();
}
} // namespace

int StageView::liveCaptionLines(double height, const QFont& font) {
    return std::round(height / lineHeight(font)) < 2 ? 1 : 2;
}

QString StageView::lastWordsThatFit(const QString& text, const QFont& font, int lines, double width) {
    QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const double limit = lines * lineHeight(font) + 1;
    while (words.size() > 1) {
        const QString joined = words.join(QLatin1Char(' '));
        if (TextLayer::wrappedSize(font, joined, width).height() <= limit) return joined;
        words.removeFirst();
    }
    return words.join(QLatin1Char(' '));
}

void StageView::layoutCaptions() {
    const double w = width(), h = height();
    if (h <= 0) return;
    const double base = 0.07 * h, gap = 0.02 * h;
    const QString live = liveCaption_.trimmed();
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
            liveBox->setFrame(QRectF(w / 2 - boxW / 2, base, boxW, boxH));
            liveBox->setCornerRadius(std::min(pad, 0.3 * boxH));
            liveLabel->setString(shown);
            liveLabel->setFont(font);
            liveLabel->setFrame(QRectF(pad, pad / 2 - 0.04 * f, boxW - 2 * pad, textH));
            stack = base + boxH + gap;
        });
    }
    // Hidden, the box keeps its last frame and text so that it fades out as it was.
    const double target = live.isEmpty() ? 0 : 1;
    if (liveBox->opacity() != target)
        animateChanges(target > 0 ? 0.15 : 0.4, TimingCurve::standard(),
                       [&] { liveBox->setOpacity(target); });
    withoutActions([&] { stack = layoutCaptionBox(stack, gap); });
    keysBottom = stack;
    if (!keysText.isEmpty()) withoutActions([&] { layoutKeys(); });
}

double StageView::layoutCaptionBox(double stack, double gap) {
    const QString text = caption.trimmed();
    const bool shown = captionOn && !text.isEmpty();
    captionBox->setHidden(!shown);
    if (!shown) return stack;
    const double w = width(), h = height();
    const double f = std::max(13.0, 0.045 * h);
    const QFont font = TextLayer::systemFont(f, QFont::DemiBold);
    const double tw = TextLayer::lineWidth(font, text);
    const double pad = 0.9 * f, maxW = 0.86 * w, boxH = 2.1 * f, lineH = 1.3 * f;
    const double boxW = std::min(maxW, tw + 2 * pad + 4);
    captionBox->setFrame(QRectF(w / 2 - boxW / 2, stack, boxW, boxH));
    captionBox->setCornerRadius(0.32 * boxH);
    captionLabel->setString(text);
    captionLabel->setFont(font);
    captionLabel->setFrame(QRectF(pad, (boxH - lineH) / 2 - 0.04 * f, boxW - 2 * pad, lineH));
    return stack + boxH + gap;
}

} // namespace vx
