#include "ui/panel/ScrollAnchor.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace vx {

ScrollAnchor::ScrollAnchor(QScrollArea* area) : QObject(area), area_(area), viewport_(area->viewport()) {
    QScrollBar* bar = area_->verticalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { keepSoon(); });
    // The presenter scrolled: the widget stays where that puts it.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar] {
        if (held_) viewportY_ = contentY() - bar->sliderPosition();
    });
    viewport_->installEventFilter(this);
}

void ScrollAnchor::hold(QWidget* widget) {
    watch(false);
    held_ = widget;
    content_ = area_->widget();
    if (!held_ || !content_ || !content_->isAncestorOf(held_)) {
        release();
        return;
    }
    viewportY_ = contentY() - area_->verticalScrollBar()->value();
    watch(true);
}

void ScrollAnchor::release() {
    watch(false);
    held_ = nullptr;
    if (minimumHeight_ >= 0 && content_) content_->setMinimumHeight(minimumHeight_);
    minimumHeight_ = -1;
}

void ScrollAnchor::watch(bool on) {
    for (const QPointer<QWidget>& w : std::as_const(watched_))
        if (w) w->removeEventFilter(this);
    watched_.clear();
    if (!on) return;
    for (QWidget* w = held_; w && w != content_; w = w->parentWidget()) {
        w->installEventFilter(this);
        watched_ << w;
    }
}

int ScrollAnchor::contentY() const {
    return held_->mapTo(content_, QPoint(0, 0)).y();
}

bool ScrollAnchor::eventFilter(QObject* watched, QEvent* event) {
    // The viewport hides as the scroll area goes: nothing here may ask the area then.
    if (watched == viewport_) {
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) release();
    } else if (held_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            keepSoon();
            break;
        case QEvent::Hide:
            release();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// Once the layout and the scroll range have settled, and before the moved content is painted
// (repaints wait behind posted calls).
void ScrollAnchor::keepSoon() {
    if (!held_ || keepPending_) return;
    keepPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            keepPending_ = false;
            keep();
        },
        Qt::QueuedConnection);
}

void ScrollAnchor::keep() {
    QWidget* content = content_;
    if (!held_ || !content) return;
    QScrollBar* bar = area_->verticalScrollBar();
    const int want = contentY() - viewportY_;
    const int room = content->height() - area_->viewport()->height();
    if (want > room) {
        if (minimumHeight_ < 0) minimumHeight_ = content->minimumHeight();
        content->setMinimumHeight(content->height() + want - room);
    }
    bar->setValue(std::max(want, 0));
}

} // namespace vx
