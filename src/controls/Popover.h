#pragma once
#include <QFrame>
#include <functional>

class QVBoxLayout;

namespace vx {

// A small window hanging under a button, closed by a click anywhere else or by Escape: a vertical
// stack of a fixed width, padded on every side. `closed` runs whenever it goes away, however.
class Popover : public QFrame {
    Q_OBJECT
public:
    Popover(QWidget* anchor, int width, int padding, int spacing, std::function<void()> closed);

    QVBoxLayout* column() const { return column_; }
    // Desktop controls inside (fields, check boxes, push buttons) take the palette's colours of
    // the appearance the anchor draws in.
    void useControlPalette();
    // Shows it with its top edge on the anchor's bottom edge, centred under the anchor and kept on
    // the anchor's screen.
    void showUnderAnchor();

protected:
    void paintEvent(QPaintEvent*) override;
    void hideEvent(QHideEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    QWidget* anchor_;
    QVBoxLayout* column_;
    std::function<void()> closed_;
};

} // namespace vx
