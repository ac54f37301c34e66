#include "ui/panel/EffectColorRow.h"

#include "controls/FlowLayout.h"
#include "controls/InkText.h"
#include "controls/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vx {

std::vector<QRect> flowRects(const std::vector<QSize>& sizes, int width, int spacing, int lineSpacing) {
    const std::vector<QSizeF> exact(sizes.begin(), sizes.end());
    std::vector<QRect> rects;
    rects.reserve(sizes.size());
    for (const QRectF& r : FlowLayout::place(exact, spacing, QRectF(0, 0, width, 0), lineSpacing))
        rects.push_back(r.toRect());
    return rects;
}

namespace {
QString capitalised(const QString& name) {
    return name.left(1).toUpper() + name.mid(1);
}
} // namespace

ColorSwatch::ColorSwatch(HaloColor color, const QString& spokenPrefix, Binding<HaloColor> binding,
                         QWidget* parent)
    : ChoiceButton(std::move(binding), color, kSide,
                   spokenPrefix + QStringLiteral(": ") + rawValue(color).toLower(),
                   capitalised(rawValue(color)), parent),
      color_(color) {}

void ColorSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(kRing, kRing, kCircle, kCircle);
    p.setPen(Qt::NoPen);
    p.setBrush(haloColor(color_));
    p.drawEllipse(circle);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::primaryInk().in(this, 0.25), 1));
    p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    if (chosen()) {
        // Two points wide, three points out from the circle.
        p.setPen(QPen(Palette::primaryInk().in(this), 2));
        p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    }
    QPainterPath ring;
    ring.addEllipse(circle.adjusted(-3, -3, 3, 3));
    paintFocusRing(p, ring);
}

ColorRow::ColorRow(const QString& spokenPrefix, Binding<StageSettings::HaloColor> binding, QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    label_ = controlLabel(QStringLiteral("Colour"), 11.5, 0.65, this);
    for (auto color : allCases<StageSettings::HaloColor>())
        swatches_ << new ColorSwatch(color, spokenPrefix, binding, this);
}

std::vector<QRect> ColorRow::circles(int width) const {
    const int start = label_->sizeHint().width() + kSpacing;
    std::vector<QSize> sizes(std::size_t(swatches_.size()),
                             QSize(ColorSwatch::kCircle, ColorSwatch::kCircle));
    // The last ring may reach kRing past the last circle.
    const int room = std::max(0, width - start - ColorSwatch::kRing);
    auto rects = flowRects(sizes, room, kSpacing, kLineSpacing);
    for (QRect& r : rects)
        r.translate(start, ColorSwatch::kRing);
    return rects;
}

QSize ColorRow::sizeHint() const {
    const int n = int(swatches_.size());
    const int width = label_->sizeHint().width() + kSpacing + n * ColorSwatch::kCircle + (n - 1) * kSpacing +
                      ColorSwatch::kRing;
    return {width, heightForWidth(width)};
}

QSize ColorRow::minimumSizeHint() const {
    // One row high: the height at a given width comes from heightForWidth, as for wrapped text.
    return {label_->sizeHint().width() + kSpacing + ColorSwatch::kSide, ColorSwatch::kSide};
}

int ColorRow::heightForWidth(int width) const {
    const auto rects = circles(width);
    return rects.empty() ? label_->sizeHint().height() : rects.back().bottom() + 1 + ColorSwatch::kRing;
}

void ColorRow::resizeEvent(QResizeEvent*) {
    const auto rects = circles(width());
    for (int i = 0; i < swatches_.size(); ++i)
        swatches_[i]->move(rects[std::size_t(i)].topLeft() - QPoint(ColorSwatch::kRing, ColorSwatch::kRing));
    // The label stands level with the first row of swatches.
    const QSize label = label_->sizeHint();
    label_->setGeometry(0, ColorSwatch::kRing + (ColorSwatch::kCircle - label.height()) / 2, label.width(),
                        label.height());
}

} // namespace vx
