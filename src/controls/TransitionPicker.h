#pragma once
#include "controls/ChoiceGroup.h"
#include "model/StageSettingsEnums.h"

namespace vx {

// The eight stage transitions in two rows of four, each with its symbol and title; the chosen one
// is filled with the brand gradient.
class TransitionPicker : public ChoiceGroup {
    Q_OBJECT
public:
    using Transition = StageSettingsTypes::Transition;
    explicit TransitionPicker(Binding<Transition> selection, QWidget* parent = nullptr);
    QSize sizeHint() const override { return gridHint(6, 0); }

    // The symbol drawn for a transition.
    static QString symbol(Transition transition);
};

} // namespace vx
