#pragma once
#include "controls/Binding.h"

#include <QWidget>

namespace vx {

class BrandSlider;
class InkText;

// A slider with a short label column, as in the option cards. The label is not spoken; the slider
// is, with `spoken` when the label is too terse ("Photo zoom" for "Zoom").
class LabeledSlider : public QWidget {
    Q_OBJECT
public:
    LabeledSlider(const QString& label, const QString& spoken, Binding<double> value, double lower,
                  double upper, double labelWidth = 34, QWidget* parent = nullptr);
    BrandSlider* slider() const { return slider_; }

private:
    BrandSlider* slider_;
};

// A slider with its label and its formatted value above it, as in the settings window; the value
// text is also what is spoken.
class ValueSlider : public QWidget {
    Q_OBJECT
public:
    ValueSlider(const QString& label, Binding<double> value, double lower, double upper,
                std::function<QString(double)> format, QWidget* parent = nullptr);
    BrandSlider* slider() const { return slider_; }
    QString valueText() const;

private:
    BrandSlider* slider_;
    InkText* valueText_;
};

} // namespace vx
