#pragma once
#include "controls/SettingBinding.h"

#include <QWidget>
#include <initializer_list>

class QVBoxLayout;

namespace vx {

class OptionCard;

// What the look tab's media cards share: the card frame, rows of pill buttons and the text
// bindings of their fields.
namespace cardparts {

// Puts `content` into an always-open option card titled `title` that fills `host`.
OptionCard* frame(QWidget* host, const QString& title, QWidget* content);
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
