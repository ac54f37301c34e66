#include "controls/LabeledSlider.h"

#include "controls/BrandSlider.h"
#include "controls/InkText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vx {

namespace {
InkText* sliderLabel(const QString& text, QWidget* parent) {
    return controlLabel(text, 11.5, 0.65, parent);
}
} // namespace

LabeledSlider::LabeledSlider(const QString& label, const QString& spoken, Binding<double> value, double lower,
                             double upper, double labelWidth, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* text = sliderLabel(label, this);
    text->setWrap(InkText::Wrap::elide);
    text->setFixedWidth(int(std::lround(labelWidth)));
    row->addWidget(text);
    slider_ = new BrandSlider(std::move(value), lower, upper, spoken.isEmpty() ? label : spoken, this);
    row->addWidget(slider_, 1);
}

ValueSlider::ValueSlider(const QString& label, Binding<double> value, double lower, double upper,
                         std::function<QString(double)> format, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(sliderLabel(label, this));
    row->addStretch(1);
    valueText_ = new InkText(QString(), 11.5, QFont::DemiBold, 0.85, this);
    valueText_->setAccessibilityHidden(true);
    valueText_->setTabularDigits(true);
    row->addWidget(valueText_);
    column->addLayout(row);

    slider_ = new BrandSlider(std::move(value), lower, upper, label, this);
    slider_->setSpokenValue(format);
    column->addWidget(slider_);
    auto refresh = [this, format] { valueText_->setText(format(slider_->value())); };
    connect(slider_, &BrandSlider::valueShown, this, refresh);
    refresh();
}

QString ValueSlider::valueText() const {
    return valueText_->text();
}

} // namespace vx
