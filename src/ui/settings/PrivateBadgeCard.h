#pragma once
#include "controls/OptionCard.h"

namespace vx {

class StageSettings;
class SwitchRow;

// The privacy tab's card with the switch of the "Kept off stage" badge on private windows.
class PrivateBadgeCard : public OptionCard {
    Q_OBJECT
public:
    explicit PrivateBadgeCard(StageSettings& settings, QWidget* parent = nullptr);
    SwitchRow* switchRow() const { return switch_; }

private:
    SwitchRow* switch_;
};

} // namespace vx
