#pragma once
#include "controls/OptionCard.h"
#include <QWidget>

namespace vx {

class AppModel;
class ChoiceBar;
class PillButton;
class ValueSlider;

// The look tab's card "Hold music": a built-in track or the presenter's own, a preview, the
// volume and whether the music starts with the countdown.
class HoldMusicCard : public OptionCard {
    Q_OBJECT
public:
    explicit HoldMusicCard(AppModel& model, QWidget* parent = nullptr);

    ChoiceBar* trackBar() const { return tracks_; }
    PillButton* listenButton() const { return listen_; }
    PillButton* ownButton() const { return own_; }
    ValueSlider* volume() const { return volume_; }

private:
    void refresh();
    AppModel& model_;
    ChoiceBar* tracks_;
    PillButton* listen_;
    PillButton* own_;
    ValueSlider* volume_;
};

} // namespace vx
