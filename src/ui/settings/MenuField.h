#pragma once
#include "controls/Binding.h"
#include "controls/PlainButton.h"

#include <functional>
#include <utility>
#include <vector>

class QMenu;

namespace vx {

// The closed look of a menu that shows one value: the value, a flexible gap and an up-down
// chevron on a sunken rounded well as wide as its container. A click opens the menu, which
// `fill` builds afresh each time; assistive technology reads one element named by `title`
// whose value is the shown text.
class MenuField : public PlainButton {
    Q_OBJECT
public:
    MenuField(const QString& title, std::function<QString()> shown, std::function<void(QMenu&)> fill,
              QWidget* parent = nullptr);

    QString shownText() const { return shown_(); }
    // Adds an item titled exactly `title` (an "&" stays a character) that runs `action`.
    static QAction* addItem(QMenu& menu, const QString& title, std::function<void()> action);
    // Builds the menu and pops it up under the field; the menu stays owned by the field.
    QMenu* openMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QString accessibleValue() const override { return shownText(); }
    bool accessibleChildrenIgnored() const override { return true; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    std::function<QString()> shown_;
    std::function<void(QMenu&)> fill_;
    QMenu* menu_ = nullptr;
};

// A capture device offered in a menu: (id, name).
using DeviceList = std::vector<std::pair<QString, QString>>;

// The camera and microphone menus: "System default" (the empty id), then each device by name.
// The field shows the name of the device whose id is bound, or "System default" when none is
// (an id naming a device that is gone stays stored until another is chosen). `listChanged` (may be
// empty) reports a new device list.
MenuField* deviceMenu(const QString& title, std::function<DeviceList()> devices, Binding<QString> id,
                      const std::function<void(QObject*, std::function<void()>)>& listChanged = {},
                      QWidget* parent = nullptr);

} // namespace vx
