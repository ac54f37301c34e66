#include "controls/Popover.h"

#include "controls/ControlPalette.h"
#include "controls/Painting.h"
#include "controls/Palette.h"
#include "controls/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace vx {

Popover::Popover(QWidget* anchor, int width, int padding, int spacing, std::function<void()> closed)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor), closed_(std::move(closed)) {
    setAttribute(Qt::WA_TranslucentBackground);
    if (Theme* theme = Theme::of(anchor)) theme->attach(this);
    setFixedWidth(width);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(padding, padding, padding, padding);
    column_->setSpacing(spacing);
}

void Popover::useControlPalette() {
    vx::useControlPalette(this, anchor_);
}

void Popover::showUnderAnchor() {
    adjustSize();
    const QPoint bottom = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height()));
    QPoint at(bottom.x() - width() / 2, bottom.y());
    if (const QScreen* screen = anchor_->screen()) {
        const QRect area = screen->availableGeometry();
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
    show();
    activateWindow();
}

void Popover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintCard(p, QRectF(rect()), 10, Palette::windowBackground().in(this), Palette::hairline().in(this));
}

void Popover::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    if (closed_) closed_();
}

void Popover::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    QFrame::keyPressEvent(e);
}

} // namespace vx
