#include "stage/overlays/WindowShape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

namespace {

constexpr double kOpaque = 0.9;

struct Pixels {
    int width;
    int height;
    const uchar* bits;
    qsizetype stride;
    double opacity(int x, int y) const { return bits[y * stride + x * 4 + 3] / 255.0; }
};

// Inwards from an edge: the transparent stretch before the first opaque pixel, unless too much
// opacity (a soft shadow rather than a clean border) came before it.
double edgeMargin(const Pixels& p, int x, int y, int dx, int dy, int limit) {
    double opaque = 0, clear = 0;
    for (int i = 0; i < limit; ++i, x += dx, y += dy) {
        const double a = p.opacity(x, y);
        opaque += a;
        clear += 1 - a;
        if (a >= kOpaque) return opaque <= 2.5 ? clear : 0;
    }
    return 0;
}

// Along a diagonal into the picture: the transparency crossed before the first opaque pixel.
std::optional<double> cornerStretch(const Pixels& p, int x, int y, int dx, int dy, int limit) {
    double clear = 0;
    for (int i = 0; i < limit; ++i, x += dx, y += dy) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) break;
        const double a = p.opacity(x, y);
        clear += 1 - a;
        if (a >= kOpaque) return clear;
    }
    return std::nullopt;
}

} // namespace

std::optional<WindowShape> WindowShape::measure(int width, int height, const uchar* bits,
                                                qsizetype bytesPerRow) {
    if (width < 16 || height < 16 || !bits || bytesPerRow < qsizetype(width) * 4) return std::nullopt;
    const Pixels p{width, height, bits, bytesPerRow};
    const int n = std::min(width, height) / 4;
    const int midX = width / 2, midY = height / 2;
    const double m = std::min({edgeMargin(p, 0, midY, 1, 0, n), edgeMargin(p, width - 1, midY, -1, 0, n),
                               edgeMargin(p, midX, 0, 0, 1, n), edgeMargin(p, midX, height - 1, 0, -1, n)});
    const int b = int(std::floor(m));
    if (width - 1 - 2 * b < 16 || height - 1 - 2 * b < 16) return std::nullopt;
    const int r = width - 1 - b, bottom = height - 1 - b;
    std::optional<double> c;
    for (const auto& s : {cornerStretch(p, b, b, 1, 1, n), cornerStretch(p, r, b, -1, 1, n),
                          cornerStretch(p, b, bottom, 1, -1, n), cornerStretch(p, r, bottom, -1, -1, n)})
        if (s) c = c ? std::min(*c, *s) : *s;
    if (!c) return std::nullopt;
    const double margin = m >= 2 ? m : 0;
    // Along a corner's diagonal the clear stretch is ρ(1 − 1/√2) of its radius ρ.
    const double radius = *c >= 0.5 ? *c / 0.2935 : 0;
    return WindowShape{margin, margin, margin, margin, radius};
}

std::optional<WindowShape> WindowShape::measureFrame(const QImage& frame) {
    const auto format = frame.format();
    if (format != QImage::Format_ARGB32 && format != QImage::Format_ARGB32_Premultiplied) return std::nullopt;
    return measure(frame.width(), frame.height(), frame.constBits(), frame.bytesPerLine());
}

} // namespace vx
