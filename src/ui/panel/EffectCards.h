#pragma once
#include "controls/AccessibleControl.h"
#include "ui/panel/EffectOptions.h"

namespace vx {

// The body of one effect's option card: its controls, bound to the stage settings, and the buttons
// that call the model.
QWidget* makeEffectCardContent(EffectOptions::Card card, PanelContext& context, QWidget* parent);

// The live captions card's status: a dot, red while captions run, and "Listening" or "Starting…".
// Spoken as one element.
class CaptionStatus : public QWidget, public AccessibleControl {
    Q_OBJECT
public:
    explicit CaptionStatus(QWidget* parent = nullptr);
    void setRunning(bool running);
    bool running() const { return running_; }
    QString text() const;
    QSize sizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    bool accessibleChildrenIgnored() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool running_ = false;
};

} // namespace vx
