#include "platform/ScreenMapping.h"

#include <QGuiApplication>
#include <QScreen>

namespace vx {

ScreenMapping ScreenMapping::current() {
    std::vector<Screen> screens;
    for (QScreen* s : QGuiApplication::screens()) {
        const double ratio = s->devicePixelRatio();
        const QRect g = s->geometry();
        screens.push_back({QRect(g.topLeft(), (QSizeF(g.size()) * ratio).toSize()), ratio});
    }
    return ScreenMapping(std::move(screens));
}

namespace {
double overlap(const QRectF& a, const QRectF& b) {
    const QRectF i = a.intersected(b);
    return i.isEmpty() ? 0 : i.width() * i.height();
}
// An empty rectangle counts by its corner.
QRectF counted(const QRectF& r) {
    return r.isEmpty() ? QRectF(r.topLeft(), QSizeF(1, 1)) : r;
}
template <class Screens, class Area>
auto bestScreen(const Screens& screens, Area area) -> decltype(&screens.front()) {
    decltype(&screens.front()) best = nullptr;
    double bestArea = 0;
    for (const auto& s : screens) {
        const double a = area(s);
        if (a > bestArea) best = &s, bestArea = a;
    }
    return best;
}
} // namespace

const ScreenMapping::Screen* ScreenMapping::screenFor(const PixelRect& pixels) const {
    const QRectF r = counted(pixels.qt());
    return bestScreen(screens_, [&](const Screen& s) { return overlap(r, s.pixels); });
}

const ScreenMapping::Screen* ScreenMapping::screenFor(const ScreenRect& points) const {
    const QRectF r = counted(points.qt());
    return bestScreen(screens_, [&](const Screen& s) {
        return overlap(r, QRectF(s.pixels.topLeft(), QSizeF(s.pixels.size()) / s.ratio));
    });
}

double ScreenMapping::ratioFor(const PixelRect& pixels) const {
    const Screen* s = screenFor(pixels);
    return s ? s->ratio : 1.0;
}

double ScreenMapping::ratioFor(const ScreenRect& points) const {
    const Screen* s = screenFor(points);
    return s ? s->ratio : 1.0;
}

ScreenRect ScreenMapping::toPoints(const PixelRect& pixels) const {
    const Screen* s = screenFor(pixels);
    if (!s || s->ratio == 1.0) return ScreenRect(pixels.x, pixels.y, pixels.width, pixels.height);
    const QPointF origin = s->pixels.topLeft();
    const QPointF topLeft = origin + (pixels.origin().qt() - origin) / s->ratio;
    return ScreenRect(QRectF(topLeft, pixels.size() / s->ratio));
}

ScreenPoint ScreenMapping::toPoints(PixelPoint pixel) const {
    const Screen* s = screenFor(PixelRect(pixel.x, pixel.y, 1, 1));
    if (!s) return ScreenPoint(pixel.x, pixel.y);
    const QPointF origin = s->pixels.topLeft();
    return ScreenPoint(origin + (pixel.qt() - origin) / s->ratio);
}

PixelRect ScreenMapping::toPixels(const ScreenRect& points) const {
    const Screen* s = screenFor(points);
    const double ratio = s ? s->ratio : 1.0;
    const QPointF origin = s ? QPointF(s->pixels.topLeft()) : QPointF();
    const QPointF topLeft = origin + (points.origin().qt() - origin) * ratio;
    return PixelRect(QRectF(QRectF(topLeft, points.size() * ratio).toRect()));
}

} // namespace vx
