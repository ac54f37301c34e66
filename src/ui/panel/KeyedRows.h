#pragma once
#include <QBoxLayout>
#include <QList>
#include <QWidget>
#include <algorithm>

namespace vx {

// Rows that follow their items: the row of an item still listed is kept (with its hover and
// focus) and `update`d with the item and its position, a new item gets a row from `make`, and the
// rows of items gone are hidden and deleted once the events in flight are over (a row may be
// going while its own click or menu is still being handled). `list`'s box layout then holds the
// rows in the items' order. Returns the rows in that order.
template <class Row, class Item, class Same, class Make, class Update>
QList<Row*> keepRows(QList<Row*> rows, const QList<Item>& items, QWidget& list, Same same, Make make,
                     Update update) {
    QList<Row*> next;
    for (qsizetype i = 0; i < items.size(); ++i) {
        auto it = std::find_if(rows.begin(), rows.end(), [&](Row* r) { return same(*r, items[i]); });
        if (it == rows.end()) {
            next << make(items[i], int(i));
            continue;
        }
        update(**it, items[i], int(i));
        next << *it;
        rows.erase(it);
    }
    for (Row* gone : std::as_const(rows)) {
        gone->hide();
        gone->deleteLater();
    }
    auto* layout = static_cast<QBoxLayout*>(list.layout());
    for (qsizetype i = 0; i < next.size(); ++i) {
        layout->removeWidget(next[i]);
        layout->insertWidget(int(i), next[i]);
        next[i]->show();
    }
    // The layouts above keep the list's old size until told; before the panel is first shown
    // nothing else tells them, and its natural height would leave the rows out.
    layout->invalidate();
    list.updateGeometry();
    return next;
}

} // namespace vx
