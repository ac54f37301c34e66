#include "controls/PlainButton.h"

#include "controls/Palette.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace vx {

bool isKeyboardFocusReason(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
}

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
    AccessibleControl::install();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
}

QStringList PlainButton::accessibleActions() const {
    return {QAccessibleActionInterface::pressAction()};
}

void PlainButton::doAccessibleAction(const QString& name) {
    if (name == QAccessibleActionInterface::pressAction()) click();
}

void PlainButton::enterEvent(QEnterEvent* e) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(e);
}

void PlainButton::leaveEvent(QEvent* e) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(e);
}

void PlainButton::showEvent(QShowEvent* e) {
    // Hover starts false each time the button is shown; the pointer may already be on it.
    hovering_ = false;
    QAbstractButton::showEvent(e);
}

void PlainButton::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void PlainButton::focusInEvent(QFocusEvent* e) {
    keyboardFocus_ = isKeyboardFocusReason(e->reason());
    update();
    QAbstractButton::focusInEvent(e);
}

void PlainButton::focusOutEvent(QFocusEvent* e) {
    keyboardFocus_ = false;
    update();
    QAbstractButton::focusOutEvent(e);
}

void PlainButton::paintChoiceDot(QPainter& p, const QRectF& circle, bool chosen) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(chosen ? QBrush(Palette::brandGradient(circle, layoutDirection()))
                      : QBrush(Palette::primaryInk().in(this, 0.22)));
    p.drawEllipse(circle);
    QPainterPath ring;
    ring.addEllipse(circle.adjusted(-1, -1, 1, 1));
    paintFocusRing(p, ring);
}

void PlainButton::paintFocusRing(QPainter& p, const QPainterPath& shape) const {
    if (!keyboardFocus()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Palette::primaryInk().in(this, 0.6), 2));
    p.drawPath(shape);
    p.restore();
}

} // namespace vx
