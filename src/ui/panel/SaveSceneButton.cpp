#include "ui/panel/SaveSceneButton.h"

#include "controls/BrandField.h"
#include "controls/Footnote.h"
#include "controls/PillButton.h"
#include "scenes/SceneStore.h"
#include "core/AppModel.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx {

SaveSceneButton::SaveSceneButton(AppModel& model, QWidget* parent)
    : TransportButton(QStringLiteral("Save scene"), QStringLiteral("square.stack.3d.up"), QString(), nullptr,
                      parent),
      model_(model) {
    connect(this, &QAbstractButton::clicked, this, &SaveSceneButton::openPopover);
    refresh();
}

void SaveSceneButton::refresh() {
    const bool full = model_.scenes().scenes().size() >= SceneStore::kMaxScenes;
    setEnabled(!full);
    setHelp(full ? QStringLiteral("Four scenes is the most. Delete one under Scenes to save another.")
                 : QStringLiteral("Keep what's on stage, the camera, effects and text under a name, and "
                                  "switch back to it with one shortcut"));
    setActive(naming());
}

void SaveSceneButton::openPopover() {
    if (!popover_) {
        popover_ = new TransportPopover(model_, this, [this] { setActive(false); });
        popover_->column()->addWidget(popoverHeading(QStringLiteral("Save this stage as a scene"), popover_));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        Binding<QString> name{[this] { return name_; }, [this](const QString& v) { name_ = v; }, {}};
        field_ = new BrandField(QStringLiteral("Name, such as “Demo”"), name, popover_);
        connect(field_, &QLineEdit::returnPressed, this, &SaveSceneButton::save);
        row->addWidget(field_, 1);
        row->addWidget(new PillButton(
            QStringLiteral("Save"), QStringLiteral("checkmark"), QString(), [this] { save(); }, popover_));
        popover_->column()->addLayout(row);
        auto* note = new Footnote(
            QStringLiteral("Switch back to it later with one shortcut, with its own transition."), popover_);
        popover_->column()->addWidget(note);
    }
    field_->setText(name_);
    setActive(true);
    popover_->showUnderAnchor();
    field_->setFocus();
}

void SaveSceneButton::save() {
    const QString name = name_;
    name_.clear();
    if (field_) field_->setText(QString());
    if (popover_) popover_->hide();
    model_.saveScene(name);
}

} // namespace vx
