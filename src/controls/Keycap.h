#pragma once
#include "controls/AccessibleControl.h"

#include <QWidget>

namespace vx {

// A keyboard shortcut drawn as a key cap: its display text ("Ctrl+Alt+V") on a softly filled,
// outlined rounded rectangle, read out by the keys' names.
class Keycap : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit Keycap(const QString& text, QWidget* parent = nullptr);
    QString text() const { return text_; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    // Hidden from assistive technology where a neighbour already speaks for it.
    void setAccessibilityHidden(bool hidden) { accessibilityHidden_ = hidden; }
    void addAccessibleState(QAccessible::State& state) const override {
        if (accessibilityHidden_) state.invisible = true;
    }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    bool accessibilityHidden_ = false;
};

} // namespace vx
