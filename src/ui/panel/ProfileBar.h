#pragma once
#include "controls/PlainButton.h"

#include <QWidget>
#include <functional>

class QMenu;

namespace vx {

class AppModel;
class InkText;

// The capsule that names the active demo profile and opens the profile menu.
class ProfileMenuButton : public PlainButton {
    Q_OBJECT
public:
    ProfileMenuButton(AppModel& model, std::function<void()> manage, QWidget* parent = nullptr);
    void refresh();
    QString name() const { return name_; }
    // The profile menu, filled afresh; the caller owns it.
    QMenu* buildMenu(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::ButtonMenu; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppModel& model_;
    std::function<void()> manage_;
    QString name_;
};

// The bar near the top of the panel that names the active demo profile and switches profiles
// from its menu. Shown only while two or more profiles exist.
class ProfileBar : public QWidget {
    Q_OBJECT
public:
    // `manage`: what "Manage Profiles…" does; empty leaves it disabled.
    ProfileBar(AppModel& model, std::function<void()> manage, QWidget* parent = nullptr);
    void refresh();
    ProfileMenuButton* menuButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppModel& model_;
    ProfileMenuButton* button_;
};

} // namespace vx
