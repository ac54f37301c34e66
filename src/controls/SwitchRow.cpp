#include "controls/SwitchRow.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Typography.h"

#include <QPainter>

namespace vx {

SwitchRow::SwitchRow(const QString& label, Binding<bool> isOn, QWidget* parent)
    : Toggleable(parent), label_(label), isOn_(std::move(isOn)), animation_(this) {
    setFont(uiFont(12));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    shown_ = isOn_.get();
    position_ = shown_ ? 1.0 : 0.0;
    connect(this, &QAbstractButton::clicked, this, [this] {
        isOn_.set(!isOn_.get());
        sync();
    });
    isOn_.observe(this, [this] { sync(); });
}

void SwitchRow::sync() {
    const bool on = isOn_.get();
    if (on == shown_) return;
    shown_ = on;
    announceToggle();
    const double from = position_;
    const double to = on ? 1.0 : 0.0;
    animation_.run(Motion::kSwitch, [this, from, to](double t) {
        position_ = from + (to - from) * t;
        update();
    });
}

QRectF SwitchRow::trackRect() const {
    const QRectF r = rect();
    return {r.right() - kTrackWidth, r.center().y() - kTrackHeight / 2, kTrackWidth, kTrackHeight};
}

QSize SwitchRow::sizeHint() const {
    const QFontMetricsF fm(font());
    return {int(std::ceil(fm.horizontalAdvance(label_) + kSpacing + kTrackWidth)),
            int(std::ceil(std::max(fm.height(), kTrackHeight)))};
}

QSize SwitchRow::minimumSizeHint() const {
    return {int(kSpacing + kTrackWidth + 40), sizeHint().height()};
}

void SwitchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    const auto& ink = Palette::primaryInk();

    p.setPen(ink.in(this, 0.85));
    const QRectF labelRect(0, 0, track.left() - kSpacing, height());
    p.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(font()).elidedText(label_, Qt::ElideRight, labelRect.width()));

    // The track cross-fades from its resting shade to the gradient as the knob moves.
    const QPainterPath shape = capsule(track);
    p.setPen(Qt::NoPen);
    p.setOpacity(1.0 - position_);
    p.fillPath(shape, ink.in(this, 0.18));
    p.setOpacity(position_);
    p.fillPath(shape, Palette::brandGradient(track, layoutDirection()));
    p.setOpacity(1.0);

    const double pad = (kTrackHeight - kKnob) / 2;
    const double x = track.left() + pad + position_ * (kTrackWidth - kKnob - 2 * pad);
    QPainterPath knob;
    knob.addEllipse(QRectF(x, track.top() + pad, kKnob, kKnob));
    paintShadow(p, knob, QColor::fromRgbF(0, 0, 0, 0.25f), 1, QPointF(0, 0.5));
    p.fillPath(knob, Qt::white);
    paintFocusRing(p, capsule(track.adjusted(-1.5, -1.5, 1.5, 1.5)));
}

} // namespace vx
