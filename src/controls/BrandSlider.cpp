#include "controls/BrandSlider.h"

#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Percent.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace vx {

BrandSlider::BrandSlider(Binding<double> value, double lower, double upper, const QString& label,
                         QWidget* parent)
    : QWidget(parent), value_(std::move(value)), lower_(lower), upper_(upper) {
    AccessibleControl::install();
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label);
    announced_ = value_.get();
    value_.observe(this, [this] {
        update();
        Q_EMIT valueShown();
        announceIfChanged();
    });
}

double BrandSlider::fraction() const {
    const double span = upper_ - lower_;
    if (!(span > 0)) return 0.0;
    const double f = (value() - lower_) / span;
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

double BrandSlider::knobX() const {
    return std::max(0.0, width() - kKnob) * fraction();
}

void BrandSlider::write(double v) {
    value_.set(v);
    update();
    Q_EMIT valueShown();
    announceIfChanged();
}

void BrandSlider::announceIfChanged() {
    // The binding reports every write, the same value included; only a new value is read out.
    if (value() == announced_) return;
    announced_ = value();
    announceValueChange(this);
}

void BrandSlider::step(int direction) {
    const double stepSize = (upper_ - lower_) / 20.0;
    write(std::min(upper_, std::max(lower_, value() + direction * stepSize)));
}

void BrandSlider::dragTo(double x) {
    const double travel = width() - kKnob;
    // No room to travel: every position is the lower end.
    const double f = travel > 0 ? std::clamp((x - kKnob / 2) / travel, 0.0, 1.0) : 0.0;
    write(lower_ + f * (upper_ - lower_));
}

QString BrandSlider::accessibleValue() const {
    return spoken_ ? spoken_(value()) : spokenPercent(value(), lower_, upper_);
}

std::optional<double> BrandSlider::accessiblePercent() const {
    return double(wholePercent(value(), lower_, upper_));
}

void BrandSlider::setAccessiblePercent(double percent) {
    if (!std::isfinite(percent)) return;
    write(lower_ + std::clamp(percent, 0.0, 100.0) / 100.0 * (upper_ - lower_));
}

QStringList BrandSlider::accessibleActions() const {
    return {QAccessibleActionInterface::increaseAction(), QAccessibleActionInterface::decreaseAction()};
}

void BrandSlider::doAccessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::increaseAction())
        step(+1);
    else if (name == QAccessibleActionInterface::decreaseAction())
        step(-1);
}

void BrandSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    dragTo(e->position().x());
}

void BrandSlider::mouseMoveEvent(QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) dragTo(e->position().x());
}

void BrandSlider::keyPressEvent(QKeyEvent* e) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Up:
        step(+1);
        break;
    case Qt::Key_Down:
        step(-1);
        break;
    case Qt::Key_Right:
        step(rtl ? -1 : +1);
        break;
    case Qt::Key_Left:
        step(rtl ? +1 : -1);
        break;
    default:
        QWidget::keyPressEvent(e);
        return;
    }
}

void BrandSlider::focusInEvent(QFocusEvent* e) {
    update();
    QWidget::focusInEvent(e);
}

void BrandSlider::focusOutEvent(QFocusEvent* e) {
    update();
    QWidget::focusOutEvent(e);
}

void BrandSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double cy = height() / 2.0;
    const auto& ink = Palette::primaryInk();

    const QRectF track(0, cy - kTrack / 2, w, kTrack);
    p.fillPath(capsule(track), ink.in(this, 0.14));
    const QRectF filled(0, track.top(), std::max(0.0, w - kKnob) * fraction() + kKnob / 2, kTrack);
    p.fillPath(capsule(filled), Palette::brandGradient(filled, layoutDirection()));

    QPainterPath knob;
    knob.addEllipse(QRectF(knobX(), cy - kKnob / 2, kKnob, kKnob));
    paintShadow(p, knob, QColor::fromRgbF(0, 0, 0, 0.40f), 2, QPointF(0, 1));
    p.fillPath(knob, Qt::white);
    if (hasFocus()) {
        p.setPen(QPen(ink.in(this), 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(knobX() + 1, cy - kKnob / 2 + 1, kKnob - 2, kKnob - 2));
    }
}

} // namespace vx
