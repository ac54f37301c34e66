#pragma once
// One point and one rectangle type per coordinate space, so that handing a point of one space
// to code that expects another does not compile. Qt's own types appear only where a value enters
// or leaves a space: `qt()` and the explicit constructors from QPointF and QRectF.
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace vx {

namespace space {
// Pixels of the X server: origin at the root window's top left, y down.
struct XPixels {};
// Qt logical points of the screens: origin at the top left of the first display, y down. The
// window list, the capture service and our windows speak these.
struct Screen {};
// Points of a layer tree (the stage view, an overlay window): origin at the bottom left, y up.
struct Layer {};
// Fractions of an area, 0 to 1, y from the top: where the pointer is on the picture, where the
// presenter put the camera on the stage.
struct Picture {};
} // namespace space

template <class Space> struct Point {
    double x = 0;
    double y = 0;

    constexpr Point() = default;
    constexpr Point(double px, double py) : x(px), y(py) {}
    explicit Point(QPointF p) : x(p.x()), y(p.y()) {}
    QPointF qt() const { return {x, y}; }
    bool operator==(const Point&) const = default;
};

template <class Space> struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr Rect() = default;
    constexpr Rect(double rx, double ry, double w, double h) : x(rx), y(ry), width(w), height(h) {}
    explicit Rect(const QRectF& r) : x(r.x()), y(r.y()), width(r.width()), height(r.height()) {}
    QRectF qt() const { return {x, y, width, height}; }
    QSizeF size() const { return {width, height}; }
    Point<Space> origin() const { return {x, y}; }
    bool isEmpty() const { return !(width > 0 && height > 0); }
    // The far edges belong to what lies next to the rectangle, so neighbours never share a point.
    bool holds(Point<Space> p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

using PixelPoint = Point<space::XPixels>;
using PixelRect = Rect<space::XPixels>;
using ScreenPoint = Point<space::Screen>;
using ScreenRect = Rect<space::Screen>;
using LayerPoint = Point<space::Layer>;
using LayerRect = Rect<space::Layer>;
using PicturePoint = Point<space::Picture>;

// --- the conversions between the spaces; pixels and points convert in ScreenMapping ---

// Where a screen point lies on an area of the screen, as fractions of it.
inline PicturePoint pictureFraction(ScreenPoint p, const ScreenRect& area) {
    return {(p.x - area.x) / area.width, (p.y - area.y) / area.height};
}

// A fraction of a picture shown at `picture` in a layer tree. The picture's top edge is its far
// y edge there, so y flips.
inline LayerPoint layerPoint(PicturePoint f, const LayerRect& picture) {
    return {picture.x + picture.width * f.x, picture.y + picture.height * (1 - f.y)};
}

// A screen point in the layer points of a window whose content fills `frame` on screen.
inline LayerPoint layerPoint(ScreenPoint p, const ScreenRect& frame) {
    return layerPoint(pictureFraction(p, frame), LayerRect(0, 0, frame.width, frame.height));
}

} // namespace vx
