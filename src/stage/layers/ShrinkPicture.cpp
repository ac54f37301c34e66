#include "stage/layers/ShrinkPicture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vx {

namespace {

// Eight 16-bit lanes: the four channels of two pixels. Each target channel is a sum of source
// channels times shares in 256ths that add up to 256, so it never passes 255 × 256 + 128.
using Lanes = std::uint16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

// Four pixels, loaded unaligned.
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

// Four pixels' sums in 256ths, two in each, back to bytes.
Bytes narrow(Lanes first, Lanes second) {
    using Wide = std::uint16_t __attribute__((vector_size(32)));
    const Wide both = __builtin_shufflevector(first >> 8, second >> 8, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                              12, 13, 14, 15);
    return __builtin_convertvector(both, Bytes);
}

// Which source pixels make up each target pixel along one axis: `taps` shares (a multiple of
// four) per target pixel, from source pixel `first` on, in 256ths that add up to 256; the unused
// ones are 0.
struct Axis {
    int taps = 0;
    std::vector<int> first;
    std::vector<std::uint16_t> shares;
};

Axis axis(int from, int to) {
    const double k = double(from) / to;
    Axis a;
    // A run of k pixels touches at most ceil(k) + 1 of them.
    a.taps = (int(std::ceil(k)) + 1 + 3) / 4 * 4;
    a.first.resize(std::size_t(to));
    a.shares.assign(std::size_t(to) * a.taps, 0);
    for (int i = 0; i < to; ++i) {
        const double begin = i * k;
        const double end = std::min<double>(from, (i + 1) * k);
        const int first = std::min(from - 1, int(std::floor(begin)));
        std::uint16_t* share = &a.shares[std::size_t(i) * a.taps];
        int sum = 0, largest = 0;
        for (int j = first; j < from && j < end && j - first < a.taps; ++j) {
            const double cover = std::min<double>(end, j + 1) - std::max<double>(begin, j);
            share[j - first] = std::uint16_t(std::lround(cover / k * 256));
            sum += share[j - first];
            if (share[j - first] > share[largest]) largest = j - first;
        }
        // What rounding lost or added goes to the largest share, so a flat picture stays flat.
        share[largest] = std::uint16_t(share[largest] + 256 - sum);
        a.first[std::size_t(i)] = first;
    }
    return a;
}

} // namespace

QImage shrinkPicture(const QImage& picture, QSize size) {
    if (picture.isNull() || size.isEmpty()) return {};
    if (size.width() > picture.width() || size.height() > picture.height())
        return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage source = picture.format() == QImage::Format_ARGB32_Premultiplied ||
                                  picture.format() == QImage::Format_RGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = source.width();
    const Axis across = axis(sw, size.width());
    const Axis down = axis(source.height(), size.height());
    // Shares of pixels two by two, as the lanes take them.
    std::vector<Lanes> columnShares(static_cast<std::size_t>(size.width()) * across.taps / 2);
    for (std::size_t i = 0; i < columnShares.size(); ++i) {
        const std::uint16_t s0 = across.shares[2 * i], s1 = across.shares[2 * i + 1];
        columnShares[i] = Lanes{s0, s0, s0, s0, s1, s1, s1, s1};
    }

    // Rows first: each target row is a blend of a few whole source rows, four pixels at a time,
    // into `row`, which has room for the columns' unused taps to read zeros.
    const int quads = (sw + 3) / 4;
    std::vector<Lanes> sums(static_cast<std::size_t>(2 * quads));
    std::vector<std::uint32_t> row(static_cast<std::size_t>(4 * quads + across.taps), 0);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        std::fill(sums.begin(), sums.end(), Lanes{} + 128);
        for (int t = 0; t < down.taps; ++t) {
            const std::uint16_t share = down.shares[std::size_t(y) * down.taps + t];
            if (share == 0) continue;
            const auto* line = source.constScanLine(down.first[std::size_t(y)] + t);
            auto add = [&](int q, Bytes pixels) {
                sums[std::size_t(2 * q)] += low(pixels) * share;
                sums[std::size_t(2 * q + 1)] += high(pixels) * share;
            };
            for (int q = 0; q < sw / 4; ++q)
                add(q, load(line + 16 * q));
            if (const int rest = sw % 4) {
                std::uint8_t last[16] = {};
                std::memcpy(last, line + 16 * (sw / 4), std::size_t(4 * rest));
                add(sw / 4, load(last));
            }
        }
        for (int q = 0; q < quads; ++q) {
            const Bytes b = narrow(sums[std::size_t(2 * q)], sums[std::size_t(2 * q + 1)]);
            std::memcpy(&row[std::size_t(4 * q)], &b, sizeof b);
        }
        // Then columns: each target pixel sums its taps four at a time and folds the two halves.
        auto* target = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(row.data());
        for (int x = 0; x < size.width(); ++x) {
            const Lanes* shares = &columnShares[std::size_t(x) * across.taps / 2];
            const std::uint8_t* from = bytes + 4 * std::size_t(across.first[std::size_t(x)]);
            Lanes sum{};
            for (int t = 0; t < across.taps / 4; ++t) {
                const Bytes pixels = load(from + 16 * t);
                sum += low(pixels) * shares[2 * t] + high(pixels) * shares[2 * t + 1];
            }
            sum += __builtin_shufflevector(sum, sum, 4, 5, 6, 7, 0, 1, 2, 3) + 128;
            const Bytes b = narrow(sum, sum);
            std::memcpy(&target[x], &b, 4);
        }
    }
    return out;
}

} // namespace vx
