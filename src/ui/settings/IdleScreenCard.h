#pragma once
#include "controls/OptionCard.h"
#include <QWidget>

namespace vx {

class AppModel;
class BackgroundGallery;
class ChoiceBar;
class PillButton;

// The look tab's card "Idle screen": the words, the logo above them and the background. Its
// buttons ask the model to choose, copy and clear the media; what they read follows the settings.
class IdleScreenCard : public OptionCard {
    Q_OBJECT
public:
    explicit IdleScreenCard(AppModel& model, QWidget* parent = nullptr);

    ChoiceBar* logoBar() const { return logo_; }
    PillButton* changePicture() const { return changePicture_; }
    BackgroundGallery* gallery() const { return gallery_; }
    PillButton* ownBackground() const { return ownBackground_; }
    PillButton* noBackground() const { return noBackground_; }

private:
    void refresh();
    AppModel& model_;
    ChoiceBar* logo_;
    PillButton* changePicture_;
    BackgroundGallery* gallery_;
    PillButton* ownBackground_;
    PillButton* noBackground_;
};

} // namespace vx
