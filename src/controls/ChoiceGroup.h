#pragma once
#include "controls/Binding.h"
#include "controls/PlainButton.h"

#include <QWidget>

namespace vx {

class ChoiceGroup;

// One button of a choice group. A click, Space or Return chooses it; the arrow keys choose the
// neighbour in that direction and move the focus there. Spoken as a button named by its label,
// selected while chosen.
class ChoiceCell : public PlainButton {
    Q_OBJECT
public:
    // `radius` is the corner radius of the cell's shape, which the focus ring follows.
    ChoiceCell(ChoiceGroup* group, int index, const QString& label, double radius);
    int index() const { return index_; }
    QString label() const { return label_; }
    bool chosen() const;

    void addAccessibleState(QAccessible::State& state) const override;

protected:
    // Draws the cell into `r`; the focus ring is drawn over it.
    virtual void paintCell(QPainter& p, const QRectF& r, bool chosen) = 0;
    void paintEvent(QPaintEvent*) final;
    void keyPressEvent(QKeyEvent* e) override;

private:
    ChoiceGroup* group_;
    int index_;
    QString label_;
    double radius_;
};

// Buttons that each pick one value of a small choice, in rows of `columns`. The selection is a
// binding to the position of the chosen value, -1 when the bound value is none of them (then no
// cell is chosen). Choosing writes the binding, also when the cell is already chosen.
class ChoiceGroup : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    ChoiceGroup(Binding<int> selection, int columns, QWidget* parent = nullptr);

    int selected() const { return selection_.get(); }
    void choose(int index);
    const QList<ChoiceCell*>& cells() const { return cells_; }
    // Chooses the cell `dx` columns and `dy` rows away from `index`, staying inside its row.
    void moveFrom(int index, int dx, int dy);

    QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
    // Cells share the width equally, so the group asks for `columns` of its widest cell plus the
    // given gaps and margins.
    QSize gridHint(int spacing, int margin) const;

protected:
    // Subclasses make each cell with this and lay it out.
    void addCell(ChoiceCell* cell) { cells_.append(cell); }

private:
    // Redraws the cells and tells assistive technology which cells were chosen and unchosen.
    void showSelection();
    Binding<int> selection_;
    int shownSelection_ = -1;
    int columns_;
    QList<ChoiceCell*> cells_;
};

} // namespace vx
