#include "controls/ChoiceGroup.h"

#include "controls/Painting.h"

#include <QKeyEvent>
#include <QPainter>

namespace vx {

ChoiceCell::ChoiceCell(ChoiceGroup* group, int index, const QString& label, double radius)
    : PlainButton(group), group_(group), index_(index), label_(label), radius_(radius) {
    setAccessibleName(label);
    connect(this, &QAbstractButton::clicked, group, [group, index] { group->choose(index); });
}

bool ChoiceCell::chosen() const {
    return group_->selected() == index_;
}

void ChoiceCell::addAccessibleState(QAccessible::State& state) const {
    state.selectable = true;
    state.selected = chosen();
}

void ChoiceCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    paintCell(p, r, chosen());
    paintFocusRing(p, roundedRect(r.adjusted(1, 1, -1, -1), radius_ - 1));
}

void ChoiceCell::keyPressEvent(QKeyEvent* e) {
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (e->key()) {
    case Qt::Key_Left:
        group_->moveFrom(index_, rtl ? 1 : -1, 0);
        return;
    case Qt::Key_Right:
        group_->moveFrom(index_, rtl ? -1 : 1, 0);
        return;
    case Qt::Key_Up:
        group_->moveFrom(index_, 0, -1);
        return;
    case Qt::Key_Down:
        group_->moveFrom(index_, 0, 1);
        return;
    default:
        PlainButton::keyPressEvent(e);
    }
}

ChoiceGroup::ChoiceGroup(Binding<int> selection, int columns, QWidget* parent)
    : QWidget(parent), selection_(std::move(selection)), columns_(std::max(1, columns)) {
    AccessibleControl::install();
    shownSelection_ = selection_.get();
    selection_.observe(this, [this] { showSelection(); });
}

void ChoiceGroup::choose(int index) {
    selection_.set(index);
    showSelection();
}

void ChoiceGroup::showSelection() {
    for (auto* cell : cells_)
        cell->update();
    const int now = selection_.get();
    if (now == shownSelection_) return;
    QAccessible::State changed;
    changed.selected = true;
    for (int i : {shownSelection_, now})
        if (i >= 0 && i < cells_.size()) announceStateChange(cells_[i], changed);
    shownSelection_ = now;
}

QSize ChoiceGroup::gridHint(int spacing, int margin) const {
    QSize cell;
    for (auto* c : cells_)
        cell = cell.expandedTo(c->sizeHint());
    const int n = int(cells_.size());
    const int columns = std::min(columns_, std::max(1, n));
    const int rows = (n + columns - 1) / columns;
    return {columns * cell.width() + (columns - 1) * spacing + 2 * margin,
            rows * cell.height() + std::max(0, rows - 1) * spacing + 2 * margin};
}

void ChoiceGroup::moveFrom(int index, int dx, int dy) {
    const int column = index % columns_ + dx;
    const int target = index + dx + dy * columns_;
    if (column < 0 || column >= columns_ || target < 0 || target >= cells_.size()) return;
    choose(target);
    cells_[target]->setFocus(Qt::OtherFocusReason);
}

} // namespace vx
