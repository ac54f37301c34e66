#include "controls/Palette.h"

#include "controls/Theme.h"

#include <QWidget>

namespace vx {

namespace {

const char* const kOverrideProperty = "vxAppearance";

QColor white(double alpha) {
    return QColor::fromRgbF(1, 1, 1, float(alpha));
}
QColor black(double alpha) {
    return QColor::fromRgbF(0, 0, 0, float(alpha));
}

void repaintAll(QWidget* root) {
    root->update();
    for (auto* child : root->findChildren<QWidget*>())
        child->update();
}

} // namespace

QColor sRGBColor(double red, double green, double blue) {
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

QColor adaptiveColor(std::optional<Appearance> appearance, const QColor& dark,
                     const std::optional<QColor>& highContrastDark,
                     const std::optional<QColor>& highContrastLight, const QColor& light) {
    if (!appearance) return light;
    switch (*appearance) {
    case Appearance::dark:
        return dark;
    case Appearance::highContrastDark:
        return highContrastDark.value_or(dark);
    case Appearance::highContrastLight:
        return highContrastLight.value_or(light);
    case Appearance::light:
        return light;
    }
    return light;
}

QColor AdaptiveColor::resolve(std::optional<Appearance> appearance) const {
    return adaptiveColor(appearance, dark, highContrastDark, highContrastLight, light);
}

QColor AdaptiveColor::in(const QWidget* widget, double opacity) const {
    QColor c = resolve(Palette::appearanceOf(widget));
    c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

const QColor& Palette::brandAmber() {
    static const QColor c = sRGBColor(0.91, 0.675, 0.227);
    return c;
}
const QColor& Palette::brandOrange() {
    static const QColor c = sRGBColor(0.937, 0.592, 0.102);
    return c;
}
const QColor& Palette::onBrand() {
    static const QColor c = sRGBColor(0.039, 0.039, 0.039);
    return c;
}
const QColor& Palette::successGreen() {
    static const QColor c = sRGBColor(0.204, 0.741, 0.431);
    return c;
}

const AdaptiveColor& Palette::windowBackground() {
    static const AdaptiveColor c{sRGBColor(0.039, 0.039, 0.039), sRGBColor(0.955, 0.95, 0.94), {}, {}};
    return c;
}
const AdaptiveColor& Palette::primaryInk() {
    static const AdaptiveColor c{white(1), sRGBColor(0.039, 0.039, 0.039), {}, {}};
    return c;
}
const AdaptiveColor& Palette::cardFill() {
    static const AdaptiveColor c{white(0.06), white(0.80), {}, {}};
    return c;
}
const AdaptiveColor& Palette::hoverFill() {
    static const AdaptiveColor c{white(0.10), white(1), {}, {}};
    return c;
}
const AdaptiveColor& Palette::selectedFill() {
    static const AdaptiveColor c{white(0.16), white(1), {}, {}};
    return c;
}
const AdaptiveColor& Palette::wellFill() {
    static const AdaptiveColor c{black(0.28), black(0.055), {}, {}};
    return c;
}
const AdaptiveColor& Palette::hairline() {
    static const AdaptiveColor c{white(0.10), black(0.11), white(0.45), black(0.50)};
    return c;
}
const AdaptiveColor& Palette::accentInk() {
    static const AdaptiveColor c{sRGBColor(0.91, 0.675, 0.227), sRGBColor(0.541, 0.373, 0.09), {}, {}};
    return c;
}

QLinearGradient Palette::brandGradient(const QRectF& rect, Qt::LayoutDirection direction) {
    const bool ltr = direction != Qt::RightToLeft;
    QLinearGradient g(ltr ? rect.topLeft() : rect.topRight(), ltr ? rect.bottomRight() : rect.bottomLeft());
    g.setColorAt(0, brandAmber());
    g.setColorAt(1, brandOrange());
    return g;
}

Appearance Palette::appearanceOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kOverrideProperty);
        if (v.isValid()) return Appearance(v.toInt());
    }
    const Theme* theme = Theme::of(widget);
    return theme ? theme->appearance() : Appearance::light;
}

void Palette::setAppearanceOverride(QWidget* widget, std::optional<Appearance> appearance) {
    widget->setProperty(kOverrideProperty, appearance ? QVariant(int(*appearance)) : QVariant());
    repaintAll(widget);
}

} // namespace vx
