#pragma once
#include "platform/ColorScheme.h"

#include <QColor>
#include <QLinearGradient>
#include <optional>

class QWidget;

namespace vx {

// An opaque colour from sRGB components in 0…1.
QColor sRGBColor(double red, double green, double blue);

// Picks the variant of an adaptive colour for an appearance; none (an appearance that matches
// nothing known) gives the light variant, and a missing high-contrast variant falls back to the
// plain dark or light one.
QColor adaptiveColor(std::optional<Appearance> appearance, const QColor& dark,
                     const std::optional<QColor>& highContrastDark,
                     const std::optional<QColor>& highContrastLight, const QColor& light);

// A colour with a dark and a light variant, resolved each time it is drawn.
struct AdaptiveColor {
    QColor dark;
    QColor light;
    std::optional<QColor> highContrastDark;
    std::optional<QColor> highContrastLight;

    QColor resolve(std::optional<Appearance> appearance) const;
    // The variant for the appearance `widget` draws in, with its alpha scaled by `opacity`.
    QColor in(const QWidget* widget, double opacity = 1.0) const;
};

// The one set of colours every window is painted from. Views name these and shade them by
// opacity at the place of use; they never spell colour components themselves.
class Palette {
public:
    static const QColor& brandAmber();
    static const QColor& brandOrange();
    static const QColor& onBrand();
    static const QColor& successGreen();

    static const AdaptiveColor& windowBackground();
    static const AdaptiveColor& primaryInk();
    static const AdaptiveColor& cardFill();
    static const AdaptiveColor& hoverFill();
    static const AdaptiveColor& selectedFill();
    static const AdaptiveColor& wellFill();
    static const AdaptiveColor& hairline();
    static const AdaptiveColor& accentInk();

    // brandAmber at the top leading corner of `rect` to brandOrange at its bottom trailing corner.
    static QLinearGradient brandGradient(const QRectF& rect, Qt::LayoutDirection direction = Qt::LeftToRight);

    // The appearance a widget draws in: its own or an ancestor's chosen one (a panel rendered to an
    // image in a chosen appearance), else its window's theme's (Theme.h), else light.
    static Appearance appearanceOf(const QWidget* widget);
    static void setAppearanceOverride(QWidget* widget, std::optional<Appearance> appearance);
};

} // namespace vx
