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

const ScreenMapping::Screen* ScreenMapping::screenFor(const QRect& pixels) const {
    const QRectF r = pixels.isEmpty() ? QRectF(pixels.topLeft(), QSizeF(1, 1)) : QRectF(pixels);
    return bestScreen(screens_, [&](const Screen& s) { return overlap(r, s.pixels); });
}

const ScreenMapping::Screen* ScreenMapping::screenForPoints(const QRectF& points) const {
    const QRectF r = points.isEmpty() ? QRectF(points.topLeft(), QSizeF(1, 1)) : points;
    return bestScreen(screens_, [&](const Screen& s) {
        return overlap(r, QRectF(s.pixels.topLeft(), QSizeF(s.pixels.size()) / s.ratio));
    });
}

double ScreenMapping::ratioFor(const QRect& pixels) const {
    const Screen* s = screenFor(pixels);
    return s ? s->ratio : 1.0;
}

double ScreenMapping::ratioForPoints(const QRectF& points) const {
    const Screen* s = screenForPoints(points);
    return s ? s->ratio : 1.0;
}

QRectF ScreenMapping::toPoints(const QRect& pixels) const {
    const Screen* s = screenFor(pixels);
    if (!s || s->ratio == 1.0) return QRectF(pixels);
    const QPointF origin = s->pixels.topLeft();
    return QRectF(origin + (QPointF(pixels.topLeft()) - origin) / s->ratio, QSizeF(pixels.size()) / s->ratio);
}

QPointF ScreenMapping::toPoints(const QPointF& pixel) const {
    const Screen* s = screenFor(QRect(pixel.toPoint(), QSize(1, 1)));
    if (!s) return pixel;
    const QPointF origin = s->pixels.topLeft();
    return origin + (pixel - origin) / s->ratio;
}

QRect ScreenMapping::toPixels(const QRectF& points) const {
    const Screen* s = screenForPoints(points);
    if (!s || s->ratio == 1.0) return points.toRect();
    const QPointF origin = s->pixels.topLeft();
    const QPointF topLeft = origin + (points.topLeft() - origin) * s->ratio;
    return QRectF(topLeft, points.size() * s->ratio).toRect();
}

} // namespace vx
