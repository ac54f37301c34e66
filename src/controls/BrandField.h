#pragma once
#include "controls/Binding.h"

#include <QLineEdit>

namespace vx {

// A single-line text field on a sunken, outlined rounded rectangle. Its placeholder is also its
// accessible name. It has no submit action of its own: a caller that acts on Return connects to
// returnPressed().
class BrandField : public QLineEdit {
    Q_OBJECT
public:
    BrandField(const QString& placeholder, Binding<QString> text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void applyColours();
    // Shows the bound value when the field holds other text.
    void showBound();
    Binding<QString> binding_;
};

} // namespace vx
