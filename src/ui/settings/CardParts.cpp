#include "ui/settings/CardParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx::cardparts {

QVBoxLayout* column(QWidget* content) {
    auto* box = new QVBoxLayout(content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(9);
    return box;
}

QWidget* pillRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(8);
    for (QWidget* b : buttons)
        box->addWidget(b, 0, Qt::AlignVCenter);
    box->addStretch(1);
    return row;
}

} // namespace vx::cardparts
