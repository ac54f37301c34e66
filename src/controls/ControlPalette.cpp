#include "controls/ControlPalette.h"

#include "controls/Palette.h"

#include <QPalette>
#include <QWidget>

namespace vx {

void useControlPalette(QWidget* target, const QWidget* source) {
    const Appearance appearance = Palette::appearanceOf(source);
    QPalette colours = target->palette();
    for (auto role : {QPalette::Window, QPalette::Button})
        colours.setColor(role, Palette::windowBackground().resolve(appearance));
    colours.setColor(QPalette::Base, Palette::cardFill().resolve(appearance));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        colours.setColor(role, Palette::primaryInk().resolve(appearance));
    QColor placeholder = Palette::primaryInk().resolve(appearance);
    placeholder.setAlphaF(0.45f);
    colours.setColor(QPalette::PlaceholderText, placeholder);
    target->setPalette(colours);
}

} // namespace vx
