#pragma once
#include "controls/Binding.h"
#include "controls/PlainButton.h"

namespace vx {

// A square button that stands for one value of a small choice (a corner dot, a colour swatch): a click
// writes its value (setChoice), it is spoken as selected while the binding holds that value, and it
// redraws whenever the binding changes.
class ChoiceButton : public PlainButton {
public:
    bool chosen() const { return chosen_(); }
    void addAccessibleState(QAccessible::State& state) const override {
        if (chosen()) state.selected = true;
    }

protected:
    template <class T>
    ChoiceButton(Binding<T> binding, T value, int side, const QString& name, const QString& tooltip,
                 QWidget* parent)
        : PlainButton(parent) {
        setFixedSize(side, side);
        setAccessibleName(name);
        setToolTip(tooltip);
        chosen_ = [binding, value] { return binding.get() == value; };
        connect(this, &QAbstractButton::clicked, this, [binding, value] { setChoice(binding, value); });
        binding.observe(this, [this] { update(); });
    }

private:
    std::function<bool()> chosen_;
};

} // namespace vx
