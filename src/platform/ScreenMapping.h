#pragma once
#include "base/Coordinates.h"

#include <QRect>
#include <vector>

namespace vx {

// Converts between X pixels (what the window server speaks) and screen points (Qt logical
// pixels), using the device pixel ratio of the screen concerned. A screen keeps its top-left
// corner in both spaces; only distances inside it are scaled.
class ScreenMapping {
public:
    struct Screen {
        QRect pixels; // native geometry
        double ratio = 1.0;
    };
    ScreenMapping() = default;
    explicit ScreenMapping(std::vector<Screen> screens) : screens_(std::move(screens)) {}
    // The screens Qt knows now (main thread).
    static ScreenMapping current();

    ScreenRect toPoints(const PixelRect& pixels) const;
    ScreenPoint toPoints(PixelPoint pixel) const;
    // Rounded to whole pixels.
    PixelRect toPixels(const ScreenRect& points) const;
    // Ratio of the screen holding most of the rectangle (1 when none does).
    double ratioFor(const PixelRect& pixels) const;
    double ratioFor(const ScreenRect& points) const;

private:
    const Screen* screenFor(const PixelRect& pixels) const;
    const Screen* screenFor(const ScreenRect& points) const;
    std::vector<Screen> screens_;
};

} // namespace vx
