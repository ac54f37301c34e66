#pragma once
#include "model/StageAction.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace vx {

class AppModel;
class ShortcutRow;

// Every stage action with its global shortcut, in four groups, and the buttons that go back to the
// standard shortcuts and empty the nine number slots. The numbered rows say what each number
// stands for now (a pin's title, a scene's or a profile's name) and follow the pins, the scenes and
// the profiles as they change.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsTab(AppModel& model, QWidget* parent = nullptr);
    QList<ShortcutRow*> rows() const;

private:
    void build();
    void refreshDetails();
    std::optional<QString> detailFor(StageAction action) const;

    AppModel& model_;
    QWidget* body_ = nullptr;
};

} // namespace vx
