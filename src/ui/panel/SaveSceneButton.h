#pragma once
#include "ui/panel/TransportRow.h"

namespace vx {

class BrandField;

// The transport row's last button: names the stage as it is now and saves it as a scene. Lit
// while its name popover is open; disabled, with the reason as its help, at four saved scenes.
// A name typed and left by clicking elsewhere is kept for the next opening.
class SaveSceneButton : public TransportButton {
    Q_OBJECT
public:
    explicit SaveSceneButton(AppModel& model, QWidget* parent = nullptr);

    bool naming() const { return popover_ && popover_->isVisible(); }
    QString name() const { return name_; }
    TransportPopover* popover() const { return popover_; }
    BrandField* field() const { return field_; }

    void refresh();
    void openPopover();
    // Saves under the typed name, closes the popover and empties the name.
    void save();

private:
    AppModel& model_;
    QString name_;
    TransportPopover* popover_ = nullptr;
    BrandField* field_ = nullptr;
};

} // namespace vx
