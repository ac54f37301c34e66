#include "stage/layers/LayerPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {
constexpr int kDotsPerMeter72 = 2835; // 72 dots per inch

// One box pass of radius r along rows (horizontal) or columns, on premultiplied ARGB.
void boxPass(QImage& img, int r, bool horizontal) {
    const int w = img.width(), h = img.height();
    const int lines = horizontal ? h : w;
    const int len = horizontal ? w : h;
    const int stride = int(img.bytesPerLine() / 4);
    auto* base = reinterpret_cast<quint32*>(img.bits());
    std::vector<quint32> line(static_cast<std::size_t>(len));
    const int span = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        quint32* start = horizontal ? base + std::ptrdiff_t(l) * stride : base + l;
        const std::ptrdiff_t step = horizontal ? 1 : stride;
        for (int i = 0; i < len; ++i)
            line[std::size_t(i)] = start[i * step];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](quint32 px, int sign) {
            sum[0] += sign * int(px >> 24);
            sum[1] += sign * int((px >> 16) & 0xff);
            sum[2] += sign * int((px >> 8) & 0xff);
            sum[3] += sign * int(px & 0xff);
        };
        auto at = [&](int i) { return line[std::size_t(std::clamp(i, 0, len - 1))]; };
        for (int i = -r; i <= r; ++i)
            add(at(i), 1);
        for (int i = 0; i < len; ++i) {
            start[i * step] = (quint32(sum[0] / span) << 24) | (quint32(sum[1] / span) << 16) |
                              (quint32(sum[2] / span) << 8) | quint32(sum[3] / span);
            add(at(i + r + 1), 1);
            add(at(i - r), -1);
        }
    }
}

} // namespace

QImage newLayerImage(QSize pixels) {
    QImage img(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.setDotsPerMeterX(kDotsPerMeter72);
    img.setDotsPerMeterY(kDotsPerMeter72);
    img.fill(Qt::transparent);
    return img;
}

const QImage& layerReferenceDevice() {
    static const QImage device = newLayerImage(QSize(1, 1));
    return device;
}

void flipInto(QPainter& painter, const QRectF& rect) {
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
}

QImage blurImage(const QImage& image, double radius) {
    if (image.isNull() || radius < 0.5) return image;
    // Three box passes of radius k approximate a Gaussian of deviation sqrt(k(k+1)).
    const double factor = std::max(1.0, radius / 2.0);
    const QSize small(std::max(1, int(std::lround(image.width() / factor))),
                      std::max(1, int(std::lround(image.height() / factor))));
    QImage work =
        factor > 1.0 ? image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image.copy();
    work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double deviation = radius / factor;
    const int k = std::max(1, int(std::lround((std::sqrt(1 + 4 * deviation * deviation) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(work, k, true);
        boxPass(work, k, false);
    }
    if (factor <= 1.0) return work;
    QImage out = newLayerImage(image.size());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), work);
    return out;
}

QRectF aspectFitRect(QSizeF imageSize, const QRectF& bounds, bool fill) {
    if (imageSize.isEmpty() || bounds.isEmpty()) return bounds;
    const double sx = bounds.width() / imageSize.width();
    const double sy = bounds.height() / imageSize.height();
    const double s = fill ? std::max(sx, sy) : std::min(sx, sy);
    const QSizeF size = imageSize * s;
    return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                  size.width(), size.height());
}

} // namespace vx
