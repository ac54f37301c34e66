#pragma once
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <vector>

namespace vx {

// Converts between X pixels (what the platform speaks) and points (Qt logical pixels), using the
// device pixel ratio of the screen concerned. A screen keeps its top-left corner in both spaces;
// only distances inside it are scaled.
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

    QRectF toPoints(const QRect& pixels) const;
    QPointF toPoints(const QPointF& pixel) const;
    QRect toPixels(const QRectF& points) const;
    // Ratio of the screen holding most of the rectangle (1 when none does).
    double ratioFor(const QRect& pixels) const;
    double ratioForPoints(const QRectF& points) const;

private:
    const Screen* screenFor(const QRect& pixels) const;
    const Screen* screenForPoints(const QRectF& points) const;
    std::vector<Screen> screens_;
};

} // namespace vx
