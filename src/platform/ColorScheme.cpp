#include "platform/ColorScheme.h"

namespace vx {

Appearance appearanceFromPortal(uint colorScheme, uint contrast) {
    const bool dark = colorScheme == 1;
    const bool high = contrast == 1;
    if (dark) return high ? Appearance::highContrastDark : Appearance::dark;
    return high ? Appearance::highContrastLight : Appearance::light;
}

const char* appearanceName(Appearance a) {
    switch (a) {
    case Appearance::light:
        return "light";
    case Appearance::dark:
        return "dark";
    case Appearance::highContrastLight:
        return "highContrastLight";
    case Appearance::highContrastDark:
        return "highContrastDark";
    }
    return "light";
}

} // namespace vx
