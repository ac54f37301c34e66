#include "stage/layers/ShrinkPicture.h"
#include "stage/layers/ShrinkPictureSteps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// Eight 16-bit lanes: the four channels of two pixels. A blend of two pixels with shares in
// 256ths that add up to 256 never passes 255 × 256 + 128, nor does a sum of four pixels.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

// Four pixels, unaligned.
Bytes load(const std::uint8_t* fourPixels) {
    Bytes b;
    std::memcpy(&b, fourPixels, sizeof b);
    return b;
}

// The first two pixels of four, and the last two, in 16-bit lanes.
Lanes low(Bytes b) {
    return Lanes(__builtin_shufflevector(b, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
}
Lanes high(Bytes b) {
    return Lanes(
        __builtin_shufflevector(b, Bytes{}, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31));
}

// Four pixels back to bytes from their channels' high bytes.
Bytes pack(Lanes first, Lanes second) {
    return __builtin_shufflevector(Bytes(first), Bytes(second), 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25,
                                   27, 29, 31);
}

// The first pixel of each half of two pairs side by side, and the second: [a0 b0], [a1 b1].
Lanes firsts(Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 8, 9, 10, 11);
}
Lanes seconds(Lanes a, Lanes b) {
    return __builtin_shufflevector(a, b, 4, 5, 6, 7, 12, 13, 14, 15);
}

// Each 2 × 2 block averaged into one pixel; an odd last row or column is left out.
QImage halve(const QImage& picture) {
    const int w = picture.width() / 2, h = picture.height() / 2;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    std::uint8_t tail[2][32] = {};
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* rows[2] = {picture.constScanLine(2 * y), picture.constScanLine(2 * y + 1)};
        std::uint8_t* target = out.scanLine(y);
        // Four source pixels of each row give two target pixels.
        auto two = [&](const std::uint8_t* top, const std::uint8_t* bottom) {
            const Bytes a = load(top), b = load(bottom);
            const Lanes left = low(a) + low(b), right = high(a) + high(b);
            return (firsts(left, right) + seconds(left, right) + 2) << 6;
        };
        int x = 0;
        for (; x + 4 <= w; x += 4) {
            const Bytes b = pack(two(rows[0] + 8 * x, rows[1] + 8 * x), two(rows[0] + 8 * x + 16, rows[1] + 8 * x + 16));
            std::memcpy(target + 4 * x, &b, sizeof b);
        }
        if (x < w) {
            // The last few through a copy that can be read four pixels at a time.
            for (int i = 0; i < 2; ++i)
                std::memcpy(tail[i], rows[i] + 8 * x, std::size_t(8 * (w - x)));
            const Bytes b = pack(two(tail[0], tail[1]), two(tail[0] + 16, tail[1] + 16));
            std::memcpy(target + 4 * x, &b, std::size_t(4 * (w - x)));
        }
    }
    return out;
}

// A reduction by at most two on each axis: each target pixel blends the two source pixels its
// centre falls between, across and down.
QImage blend(const QImage& source, QSize size) {
    const int sw = source.width();
    const shrink::Axis across = shrink::axis(sw, size.width(), 256);
    const shrink::Axis down = shrink::axis(source.height(), size.height(), 256);
    std::vector<Lanes> columnShares(std::size_t(size.width()));
    for (std::size_t x = 0; x < columnShares.size(); ++x) {
        const std::uint16_t s = across.share[x], r = std::uint16_t(256 - s);
        columnShares[x] = Lanes{r, r, r, r, s, s, s, s};
    }
    // The row blended down, four pixels at a time, with room for the columns to read past its end.
    const int quads = (sw + 3) / 4;
    std::vector<std::uint8_t> row(std::size_t(16 * quads + 16), 0);
    std::uint8_t tails[2][16] = {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const std::uint16_t s = down.share[std::size_t(y)], r = std::uint16_t(256 - s);
        const std::uint8_t* top = source.constScanLine(down.first[std::size_t(y)]);
        if (s == 0) {
            std::memcpy(row.data(), top, std::size_t(4 * sw));
        } else {
            const std::uint8_t* bottom = source.constScanLine(down.first[std::size_t(y)] + 1);
            auto four = [&](const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* to) {
                const Bytes p = load(a), q = load(b);
                const Bytes mixed = pack(low(p) * r + low(q) * s + 128, high(p) * r + high(q) * s + 128);
                std::memcpy(to, &mixed, sizeof mixed);
            };
            int q = 0;
            for (; q < sw / 4; ++q)
                four(top + 16 * q, bottom + 16 * q, row.data() + 16 * q);
            if (const int rest = sw % 4) {
                std::memcpy(tails[0], top + 16 * q, std::size_t(4 * rest));
                std::memcpy(tails[1], bottom + 16 * q, std::size_t(4 * rest));
                four(tails[0], tails[1], row.data() + 16 * q);
            }
        }
        // Then across: each target pixel blends the pair it falls between; two target pixels
        // share one vector, four make one store.
        auto two = [&](int a, int b) {
            using Half = std::uint8_t __attribute__((vector_size(8)));
            Half first, second;
            std::memcpy(&first, row.data() + 4 * std::size_t(across.first[std::size_t(a)]), 8);
            std::memcpy(&second, row.data() + 4 * std::size_t(across.first[std::size_t(b)]), 8);
            const Bytes pairs =
                __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const Lanes left = low(pairs) * columnShares[std::size_t(a)];
            const Lanes right = high(pairs) * columnShares[std::size_t(b)];
            return firsts(left, right) + seconds(left, right) + 128;
        };
        std::uint8_t* target = out.scanLine(y);
        int x = 0;
        for (; x + 4 <= size.width(); x += 4) {
            const Bytes b = pack(two(x, x + 1), two(x + 2, x + 3));
            std::memcpy(target + 4 * x, &b, sizeof b);
        }
        for (; x < size.width(); ++x) {
            const Lanes one = two(x, x);
            const Bytes b = pack(one, one);
            std::memcpy(target + 4 * x, &b, 4);
        }
    }
    return out;
}

} // namespace

namespace shrink {

Axis axis(int from, int to, int unit) {
    Axis a;
    a.first.resize(std::size_t(to));
    a.share.resize(std::size_t(to));
    const double k = double(from) / to;
    for (int i = 0; i < to; ++i) {
        const double centre = std::clamp((i + 0.5) * k - 0.5, 0.0, double(from - 1));
        int first = std::min(int(centre), from - 1);
        long share = std::lround((centre - first) * unit);
        if (share == unit) {
            ++first;
            share = 0;
        }
        a.first[std::size_t(i)] = first;
        a.share[std::size_t(i)] = std::uint16_t(share);
    }
    return a;
}

} // namespace shrink

QImage shrinkPicture(const QImage& picture, QSize size, ShrinkCode code) {
    if (picture.isNull() || size.isEmpty()) return {};
    QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied ||
                            picture.format() == QImage::Format_RGB32
                        ? picture
                        : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Exact halvings while both axes are at least twice the target, then a blend of neighbours.
    const bool wide = code == ShrinkCode::widest && shrink::wide::available();
    while (source.width() >= 2 * size.width() && source.height() >= 2 * size.height())
        source = wide ? shrink::wide::halve(source) : halve(source);
    if (source.width() < size.width() || source.height() < size.height() ||
        source.width() > 2 * size.width() || source.height() > 2 * size.height())
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return wide ? shrink::wide::blend(source, size) : blend(source, size);
}

} // namespace vx
