#include "controls/Painting.h"

#include "controls/Palette.h"
#include "controls/SymbolIcon.h"

#include <QPainter>

#include <functional>
#include <vector>

namespace vx {

QPainterPath roundedRect(const QRectF& rect, double radius) {
    QPainterPath path;
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect) {
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void paintCard(QPainter& p, const QRectF& rect, double radius, const QBrush& fill, const QColor& border,
               double lineWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(roundedRect(rect, radius));
    if (border.alpha() > 0 && lineWidth > 0) {
        const double h = lineWidth / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(border, lineWidth));
        p.drawPath(roundedRect(rect.adjusted(h, h, -h, -h), std::max(0.0, radius - h)));
    }
    p.restore();
}

namespace {

// One pass of a box blur of half-width `r` along rows (`horizontal`) or columns of an 8-bit mask.
void boxBlur(QImage& mask, int r, bool horizontal) {
    const int w = mask.width(), h = mask.height();
    const int lines = horizontal ? h : w, length = horizontal ? w : h;
    std::vector<int> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar& { return horizontal ? mask.scanLine(l)[i] : mask.scanLine(i)[l]; };
        for (int i = 0; i < length; ++i)
            line[std::size_t(i)] = at(i);
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[std::size_t(i)] : 0;
        const int span = 2 * r + 1;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(sum / span);
            const int in = i + r + 1, out = i - r;
            if (in < length) sum += line[std::size_t(in)];
            if (out >= 0) sum -= line[std::size_t(out)];
        }
    }
}

} // namespace

namespace {

// Blurs what `cover` paints (in the painter's coordinates, over `area`) into a shadow of `color`.
void paintCoverShadow(QPainter& p, const QRectF& area, const QColor& color, double radius,
                      const std::function<void(QPainter&)>& cover) {
    if (color.alpha() == 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Repeated box passes make a near-Gaussian falloff with a standard deviation of half the
    // radius; a small shadow takes fewer passes so it stays as tight as asked.
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double sigma = std::max(0.0, radius) / 2;
    const double margin = std::ceil(3 * sigma);
    const QRectF bounds = area.adjusted(-margin, -margin, margin, margin);
    QImage mask(QSize(int(std::ceil(bounds.width() * dpr)), int(std::ceil(bounds.height() * dpr))),
                QImage::Format_Alpha8);
    if (mask.isNull()) {
        p.restore();
        return;
    }
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.setRenderHint(QPainter::SmoothPixmapTransform);
        mp.scale(dpr, dpr);
        mp.translate(-bounds.topLeft());
        cover(mp);
    }
    if (radius > 0) {
        const double deviation = sigma * dpr;
        const int r = std::max(1, int(std::lround(deviation)));
        // One pass of half-width r has a variance of r(r + 1) / 3.
        const int passes = std::clamp(int(std::lround(3 * deviation * deviation / (r * (r + 1)))), 1, 3);
        for (int pass = 0; pass < passes; ++pass) {
            boxBlur(mask, r, true);
            boxBlur(mask, r, false);
        }
    }
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter sp(&shadow);
        sp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        sp.drawImage(0, 0, mask);
    }
    p.drawImage(bounds, shadow);
    p.restore();
}

} // namespace

void paintShadow(QPainter& p, const QPainterPath& shape, const QColor& color, double radius, QPointF offset) {
    const QPainterPath moved = shape.translated(offset);
    if (radius <= 0) {
        if (color.alpha() == 0) return;
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(moved, color);
        p.restore();
        return;
    }
    paintCoverShadow(p, moved.boundingRect(), color, radius,
                     [&](QPainter& mp) { mp.fillPath(moved, Qt::black); });
}

void paintShadow(QPainter& p, const QImage& image, const QRectF& target, const QColor& color, double radius,
                 QPointF offset) {
    const QRectF moved = target.translated(offset);
    paintCoverShadow(p, moved, color, radius, [&](QPainter& mp) { mp.drawImage(moved, image); });
}

void paintChevron(QPainter& p, QPointF centre, double side, double degrees, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(centre);
    p.rotate(degrees);
    SymbolIcon::paint(p, QRectF(-side / 2, -side / 2, side, side), QStringLiteral("chevron.right"), color);
    p.restore();
}

void paintLogo(QPainter& p, const QRectF& r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Palette::brandGradient(r));
    p.drawPath(roundedRect(r, r.width() * 0.26));
    // A screen on a small stand, with a spot of light on it.
    const double u = r.width() / 28;
    const QRectF screen(r.left() + 6 * u, r.top() + 7 * u, 16 * u, 10.5 * u);
    p.setBrush(Palette::onBrand());
    p.drawPath(roundedRect(screen, 2 * u));
    p.drawRect(QRectF(r.center().x() - 1 * u, screen.bottom(), 2 * u, 3 * u));
    p.drawPath(
        roundedRect(QRectF(r.center().x() - 4.5 * u, screen.bottom() + 3 * u, 9 * u, 1.6 * u), 0.8 * u));
    p.setBrush(Palette::brandOrange());
    p.drawEllipse(QPointF(screen.center().x(), screen.center().y()), 2.6 * u, 2.6 * u);
    p.restore();
}

} // namespace vx
