#include "controls/AccessibleControl.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace vx {

namespace {

class ControlAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    ControlAccessible(QWidget* w, AccessibleControl* control)
        : QAccessibleWidget(w, control->accessibleRole()), control_(control) {}

    QAccessible::Role role() const override { return control_->accessibleRole(); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return control_->accessibleValue();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        control_->addAccessibleState(s);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && control_->accessiblePercent())
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override {
        const auto percent = control_->accessiblePercent();
        return percent ? QVariant(*percent) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override { control_->setAccessiblePercent(value.toDouble()); }
    QVariant maximumValue() const override { return 100.0; }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 5.0; }

    int childCount() const override {
        return control_->accessibleChildrenIgnored() ? 0 : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override {
        return control_->accessibleChildrenIgnored() ? nullptr : QAccessibleWidget::child(index);
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        return control_->accessibleChildrenIgnored() ? nullptr : QAccessibleWidget::childAt(x, y);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return control_->accessibleChildrenIgnored() ? -1 : QAccessibleWidget::indexOfChild(child);
    }

    QStringList actionNames() const override {
        return control_->accessibleActions() + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (control_->accessibleActions().contains(name))
            control_->doAccessibleAction(name);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    AccessibleControl* control_;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
    if (!object || !object->isWidgetType()) return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (auto* control = dynamic_cast<AccessibleControl*>(widget))
        return new ControlAccessible(widget, control);
    return nullptr;
}

std::function<void(QAccessibleEvent&)>& announcementListener() {
    static std::function<void(QAccessibleEvent&)> listener;
    return listener;
}

void announce(QAccessibleEvent& event) {
    if (announcementListener())
        announcementListener()(event);
    else
        QAccessible::updateAccessibility(&event);
}

} // namespace

void setAnnouncementListener(std::function<void(QAccessibleEvent&)> listener) {
    announcementListener() = std::move(listener);
}

void announceValueChange(QWidget* widget) {
    // The bridge carries value changes only for controls with a numeric value.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface || !iface->valueInterface()) return;
    QAccessibleValueChangeEvent event(widget, iface->text(QAccessible::Value));
    announce(event);
}

void announceStateChange(QWidget* widget, QAccessible::State changed) {
    QAccessibleStateChangeEvent event(widget, changed);
    announce(event);
}

void AccessibleControl::install() {
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace vx
