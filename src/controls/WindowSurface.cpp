#include "controls/WindowSurface.h"

#include "controls/Palette.h"

#include <QPainter>
#include <array>

namespace vx {

namespace {

QColor opaqueOver(const QColor& fg, const QColor& bg) {
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)),
                            float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

} // namespace

QPalette WindowSurface::systemPalette(Appearance appearance) {
    const QColor window = Palette::windowBackground().resolve(appearance);
    const QColor ink = Palette::primaryInk().resolve(appearance);
    const QColor card = opaqueOver(Palette::cardFill().resolve(appearance), window);
    const QColor well = opaqueOver(Palette::wellFill().resolve(appearance), window);
    const QColor line = opaqueOver(Palette::hairline().resolve(appearance), window);
    QColor faint = ink;
    faint.setAlphaF(0.35f);
    QPalette pal;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        pal.setColor(group, QPalette::Window, window);
        pal.setColor(group, QPalette::Base, well);
        pal.setColor(group, QPalette::AlternateBase, card);
        pal.setColor(group, QPalette::Button, card);
        pal.setColor(group, QPalette::Mid, line);
        pal.setColor(group, QPalette::Dark, line);
        pal.setColor(group, QPalette::Shadow, line);
        pal.setColor(group, QPalette::Light, opaqueOver(Palette::hoverFill().resolve(appearance), window));
        pal.setColor(group, QPalette::Midlight, card);
        pal.setColor(group, QPalette::Highlight, Palette::brandAmber());
        pal.setColor(group, QPalette::HighlightedText, Palette::onBrand());
        pal.setColor(group, QPalette::PlaceholderText, faint);
        pal.setColor(group, QPalette::ToolTipBase, card);
        pal.setColor(group, QPalette::ToolTipText, ink);
        const QColor text = group == QPalette::Disabled ? faint : ink;
        pal.setColor(group, QPalette::WindowText, text);
        pal.setColor(group, QPalette::Text, text);
        pal.setColor(group, QPalette::ButtonText, text);
    }
    return pal;
}

void WindowSurface::paintEvent(QPaintEvent*) {
    // Standard widgets inside (push buttons, scroll bars) take their colours from the widget
    // palette, which follows the appearance this surface draws in.
    // Made once per appearance: the surface repaints under the live preview's corners twenty
    // times a second.
    static const std::array<QPalette, 4> palettes = {
        systemPalette(Appearance::light), systemPalette(Appearance::dark),
        systemPalette(Appearance::highContrastLight), systemPalette(Appearance::highContrastDark)};
    const QPalette& pal = palettes.at(std::size_t(Palette::appearanceOf(this)));
    if (pal != palette()) setPalette(pal);
    QPainter p(this);
    p.fillRect(rect(), Palette::windowBackground().in(this));
}

} // namespace vx
