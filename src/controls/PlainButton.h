#pragma once
#include "controls/AccessibleControl.h"

#include <QAbstractButton>

namespace vx {

// A button drawn entirely by its subclass (no system chrome), whose whole rectangle is the hit
// area. It tracks the pointer (`hovering`), acts on a click, Space, Return or Enter, and draws a
// focus ring only when focus arrived from the keyboard.
class PlainButton : public QAbstractButton, public AccessibleControl {
    Q_OBJECT
public:
    explicit PlainButton(QWidget* parent = nullptr);

    bool hovering() const { return hovering_; }
    bool keyboardFocus() const { return keyboardFocus_ && hasFocus(); }

    QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
    QStringList accessibleActions() const override;
    void doAccessibleAction(const QString& name) override;

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    // A focus ring around `shape` when keyboardFocus() is true.
    void paintFocusRing(QPainter& p, const QPainterPath& shape) const;
    // A round choice: the brand gradient when chosen, faint ink otherwise, and its focus ring.
    void paintChoiceDot(QPainter& p, const QRectF& circle, bool chosen) const;

private:
    bool hovering_ = false;
    bool keyboardFocus_ = false;
};

// A plain button that turns something on or off: spoken as a toggle with its state, pressed or
// toggled by assistive technology. `Button` is PlainButton or a subclass of it.
template <class Button> class Toggleable : public Button {
public:
    using Button::Button;
    virtual bool isOn() const = 0;

    QString accessibleValue() const override { return isOn() ? QStringLiteral("On") : QStringLiteral("Off"); }
    void addAccessibleState(QAccessible::State& state) const override {
        state.checkable = true;
        state.checked = isOn();
    }
    QStringList accessibleActions() const override {
        return {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()};
    }
    void doAccessibleAction(const QString& name) override {
        if (name == QAccessibleActionInterface::toggleAction() ||
            name == QAccessibleActionInterface::pressAction())
            this->click();
    }

protected:
    // Tells assistive technology that the state changed.
    void announceToggle() {
        QAccessible::State changed;
        changed.checked = true;
        announceStateChange(this, changed);
    }
};

// Whether a focus change came from the keyboard (Tab, Backtab, a shortcut) rather than a click.
bool isKeyboardFocusReason(Qt::FocusReason reason);

} // namespace vx
