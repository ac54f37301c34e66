#pragma once
#include "model/StageAction.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace vx {

class AppModel;
class ShortcutRow;

// Every stage action with its global shortcut, in four groups, and the buttons that go back to the
// standard shortcuts and empty the nine number slots. Rebuilt whenever the pins change, so the
// slot rows say what each number stands for now.
class ShortcutsTab : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutsTab(AppModel& model, QWidget* parent = nullptr);
    QList<ShortcutRow*> rows() const;

private:
    void build();
    std::optional<QString> detailFor(StageAction action) const;

    AppModel& model_;
    QWidget* body_ = nullptr;
};

} // namespace vx
