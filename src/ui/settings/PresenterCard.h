#pragma once
#include "controls/OptionCard.h"
#include <QWidget>

namespace vx {

class AppModel;
class InkText;
class PhotoFramer;
class PillButton;
class PresenterSpotPicker;
class SwitchRow;

// The look tab's card "Presenter": who is presenting, their photo framed in the circle, the
// company logo and where the card sits on the idle screen.
class PresenterCard : public OptionCard {
    Q_OBJECT
public:
    explicit PresenterCard(AppModel& model, QWidget* parent = nullptr);

    SwitchRow* presenterSwitch() const { return switch_; }
    // The part shown only while the card is on.
    QWidget* details() const { return details_; }
    // Null while no photo can be read.
    PhotoFramer* framer() const { return framer_; }
    PillButton* photoButton() const { return photo_; }
    PillButton* initialsButton() const { return initials_; }
    PillButton* logoButton() const { return logo_; }
    PillButton* noLogoButton() const { return noLogo_; }
    PresenterSpotPicker* spotPicker() const { return picker_; }
    QString spotText() const;

private:
    void refresh();
    void rebuildFramer();
    AppModel& model_;
    SwitchRow* switch_;
    QWidget* details_;
    QWidget* framerSlot_;
    PhotoFramer* framer_ = nullptr;
    PillButton* photo_;
    PillButton* initials_;
    PillButton* logo_;
    PillButton* noLogo_;
    PresenterSpotPicker* picker_;
    InkText* spotLine_;
};

} // namespace vx
