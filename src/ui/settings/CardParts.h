#pragma once
#include "controls/SettingBinding.h"

#include <QWidget>
#include <initializer_list>

class QVBoxLayout;

namespace vx {

// What the look tab's media cards share: their content column, rows of pill buttons and the text
// bindings of their fields.
namespace cardparts {

// The card's content column (9 points between elements, as the card spaces them).
QVBoxLayout* column(QWidget* content);
// A row of pill buttons, 8 points apart, at the leading edge of the column.
QWidget* pillRow(std::initializer_list<QWidget*> buttons);

// A text setting bound two-way.
inline Binding<QString> text(StageSettings& settings, StageSettings::Setting setting,
                             QString (StageSettings::*get)() const,
                             void (StageSettings::*set)(const QString&)) {
    return settingBinding<QString>(&settings, setting, get, set);
}

} // namespace cardparts

} // namespace vx
