#include "stage/layers/LayerPainting.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vx {

namespace {
constexpr int kDotsPerMeter72 = 2835; // 72 dots per inch

// Divides by `span` through a multiply: exact for the sums a box pass makes.
struct Divider {
    std::uint64_t m;
    explicit Divider(int span)
        : m(((std::uint64_t(1) << 32) + std::uint64_t(span) - 1) / std::uint64_t(span)) {}
    quint32 operator()(quint32 n) const { return quint32((n * m) >> 32); }
};

quint32 packAverage(const quint32* sum, const Divider& div) {
    return (div(sum[0]) << 24) | (div(sum[1]) << 16) | (div(sum[2]) << 8) | div(sum[3]);
}

void addPixel(quint32* sum, quint32 px) {
    sum[0] += px >> 24, sum[1] += (px >> 16) & 0xff, sum[2] += (px >> 8) & 0xff, sum[3] += px & 0xff;
}

void subtractPixel(quint32* sum, quint32 px) {
    sum[0] -= px >> 24, sum[1] -= (px >> 16) & 0xff, sum[2] -= (px >> 8) & 0xff, sum[3] -= px & 0xff;
}

// One box pass of radius r along each row, edges repeated, on premultiplied ARGB.
void boxPassRows(QImage& img, int r) {
    const int w = img.width(), h = img.height();
    const Divider div(2 * r + 1);
    std::vector<quint32> line(std::size_t(w + 2 * r + 1));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        // The row with r copies of each end pixel on either side, and one more for the last step.
        std::fill(line.begin(), line.begin() + r, row[0]);
        std::copy(row, row + w, line.begin() + r);
        std::fill(line.begin() + r + w, line.end(), row[w - 1]);
        quint32 sum[4] = {0, 0, 0, 0};
        for (int i = 0; i <= 2 * r; ++i)
            addPixel(sum, line[std::size_t(i)]);
        for (int x = 0; x < w; ++x) {
            row[x] = packAverage(sum, div);
            addPixel(sum, line[std::size_t(x + 2 * r + 1)]);
            subtractPixel(sum, line[std::size_t(x)]);
        }
    }
}

// One box pass of radius r down each column, edges repeated. It walks the rows in order with one
// running sum per column, so it reads memory in order as the row pass does.
void boxPassColumns(QImage& img, int r, std::vector<quint32>& source) {
    const int w = img.width(), h = img.height();
    const Divider div(2 * r + 1);
    source.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        std::copy(row, row + w, source.begin() + std::ptrdiff_t(y) * w);
    }
    auto sourceRow = [&](int y) { return source.data() + std::ptrdiff_t(std::clamp(y, 0, h - 1)) * w; };
    std::vector<quint32> sums(std::size_t(w) * 4, 0);
    for (int i = -r; i <= r; ++i) {
        const quint32* row = sourceRow(i);
        for (int x = 0; x < w; ++x)
            addPixel(&sums[std::size_t(x) * 4], row[x]);
    }
    for (int y = 0; y < h; ++y) {
        auto* out = reinterpret_cast<quint32*>(img.scanLine(y));
        const quint32* in = sourceRow(y + r + 1);
        const quint32* gone = sourceRow(y - r);
        for (int x = 0; x < w; ++x) {
            quint32* sum = &sums[std::size_t(x) * 4];
            out[x] = packAverage(sum, div);
            addPixel(sum, in[x]);
            subtractPixel(sum, gone[x]);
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

QImage reusedLayerImage(QImage reuse, QSize pixels) {
    if (reuse.isNull() || reuse.size() != pixels.expandedTo(QSize(1, 1)) || !reuse.isDetached() ||
        reuse.format() != QImage::Format_ARGB32_Premultiplied)
        return newLayerImage(pixels);
    reuse.fill(Qt::transparent);
    return reuse;
}

const QImage& layerReferenceDevice() {
    static const QImage device = newLayerImage(QSize(1, 1));
    return device;
}

void flipInto(QPainter& painter, const QRectF& rect) {
    painter.translate(0, rect.top() + rect.bottom());
    painter.scale(1, -1);
}

namespace {

// blurImage's reduction of the picture and the radius of its box passes there.
double blurReduction(double radius) {
    return std::max(1.0, radius / 2.0);
}

int boxRadius(double radius) {
    // Three box passes of radius k approximate a Gaussian of deviation sqrt(k(k+1)).
    const double deviation = radius / blurReduction(radius);
    return std::max(1, int(std::lround((std::sqrt(1 + 4 * deviation * deviation) - 1) / 2)));
}

} // namespace

double blurredDeviation(double radius) {
    if (radius < 0.5) return 0;
    const double k = boxRadius(radius);
    return std::sqrt(k * (k + 1)) * blurReduction(radius);
}

QImage blurImage(const QImage& image, double radius) {
    if (image.isNull() || radius < 0.5) return image;
    const double factor = blurReduction(radius);
    const QSize small(std::max(1, int(std::lround(image.width() / factor))),
                      std::max(1, int(std::lround(image.height() / factor))));
    QImage work =
        factor > 1.0 ? image.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image.copy();
    work = work.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int k = boxRadius(radius);
    std::vector<quint32> scratch;
    for (int pass = 0; pass < 3; ++pass) {
        boxPassRows(work, k);
        boxPassColumns(work, k, scratch);
    }
    if (factor <= 1.0) return work;
    QImage out = newLayerImage(image.size());
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size())), work);
    return out;
}

void drawContents(QPainter& painter, const QRectF& target, const QImage& image, ScaledContents& kept) {
    const QTransform t = painter.transform();
    const QRectF device = t.mapRect(target);
    const bool still = t.type() <= QTransform::TxScale && t.m11() > 0 && t.m22() > 0 && painter.device() &&
                       QRectF(0, 0, painter.device()->width(), painter.device()->height()).contains(device);
    if (!still || image.cacheKey() != kept.key || device != kept.device) {
        // A new picture or place: drawn directly, and remembered in case it stays.
        kept = {still ? image.cacheKey() : 0, device, QImage()};
        painter.drawImage(target, image);
        return;
    }
    const QPoint at(int(std::floor(device.left())), int(std::floor(device.top())));
    if (kept.image.isNull()) {
        kept.image = newLayerImage(QSize(int(std::ceil(device.right())) - at.x(), int(std::ceil(device.bottom())) - at.y()));
        QPainter q(&kept.image);
        q.setRenderHints(painter.renderHints());
        q.drawImage(device.translated(-at), image);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(at, kept.image);
    painter.restore();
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

QRect aspectFitPixels(QSize imageSize, QSize box) {
    return aspectFitRect(QSizeF(imageSize), QRectF(QPointF(0, 0), QSizeF(box)), false).toRect();
}

} // namespace vx
