#pragma once
#include <QAccessible>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

namespace vx {

// What a custom control tells assistive technology beyond its accessible name and description
// (set with QWidget::setAccessibleName / setAccessibleDescription, the help text): its role, its
// spoken value ("40 percent", "Expanded"), state traits and the actions it offers.
class AccessibleControl {
public:
    virtual ~AccessibleControl() = default;
    virtual QAccessible::Role accessibleRole() const = 0;
    virtual QString accessibleValue() const { return {}; }
    virtual void addAccessibleState(QAccessible::State& state) const { Q_UNUSED(state); }
    // Names from QAccessibleActionInterface (pressAction, increaseAction, ...).
    virtual QStringList accessibleActions() const { return {}; }
    virtual void doAccessibleAction(const QString& name) { Q_UNUSED(name); }
    // A control with a position in a range (a slider) gives it as a whole percentage 0…100, which
    // the desktop's accessibility bridge reads as a number and may set; none for other controls.
    virtual std::optional<double> accessiblePercent() const { return std::nullopt; }
    virtual void setAccessiblePercent(double percent) { Q_UNUSED(percent); }
    // True for a control that speaks for the views inside it, which are then not exposed.
    virtual bool accessibleChildrenIgnored() const { return false; }

    // Makes Qt's accessibility ask our controls through this interface. Idempotent.
    static void install();
};

// Tell assistive technology that the value of `widget` (a control with a numeric value), or one
// of its states (`changed` marks which), has just changed, so a screen reader can read it out.
void announceValueChange(QWidget* widget);
void announceStateChange(QWidget* widget, QAccessible::State changed);
// Where announcements go: the desktop's accessibility bridge, or the listener a test installs
// (null restores the bridge).
void setAnnouncementListener(std::function<void(QAccessibleEvent&)> listener);

// A picture that says nothing a neighbour does not already say: hidden from assistive technology.
class DecorativeView : public AccessibleControl {
public:
    DecorativeView() { install(); }
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    void addAccessibleState(QAccessible::State& state) const override { state.invisible = true; }
};

} // namespace vx
