#include "stage/layers/ShrinkPictureSteps.h"

#include <immintrin.h>

#include <cstring>

// Only these functions use AVX2; callers check `available()` first.
#define VX_WIDE __attribute__((target("avx2")))

namespace vx::shrink::wide {

namespace {

// Pixels in and out of 32-byte vectors of eight. A run shorter than eight goes through a copy, so
// nothing is read or written past a row.
VX_WIDE __m256i loadPixels(const std::uint8_t* from, int count) {
    if (count <= 0) return _mm256_setzero_si256();
    if (count >= 8) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    alignas(32) std::uint8_t copy[32] = {};
    std::memcpy(copy, from, std::size_t(4 * count));
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(copy));
}

VX_WIDE void storePixels(std::uint8_t* to, __m256i pixels, int count) {
    if (count >= 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixels);
        return;
    }
    alignas(32) std::uint8_t copy[32];
    _mm256_store_si256(reinterpret_cast<__m256i*>(copy), pixels);
    std::memcpy(to, copy, std::size_t(4 * count));
}

// Sums of channels in 16-bit lanes, shifted down with rounding and packed back to bytes; `a`
// holds the targets 0, 1 | 2, 3 and `b` 4, 5 | 6, 7, each 128-bit half its own.
template <int Shift>
VX_WIDE __m256i packInOrder(__m256i a, __m256i b) {
    const __m256i half = _mm256_set1_epi16(1 << (Shift - 1));
    a = _mm256_srli_epi16(_mm256_add_epi16(a, half), Shift);
    b = _mm256_srli_epi16(_mm256_add_epi16(b, half), Shift);
    // Packing pairs halves as 0, 1, 4, 5 | 2, 3, 6, 7.
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
}

// Four target pixels from two rows of eight: [0, 1 | 2, 3] as 16-bit sums of four.
VX_WIDE __m256i sumBlocks(__m256i top, __m256i bottom) {
    const __m256i zero = _mm256_setzero_si256();
    // Low: source pixels 0, 1 | 4, 5; high: 2, 3 | 6, 7.
    const __m256i low = _mm256_add_epi16(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero));
    const __m256i high = _mm256_add_epi16(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero));
    return _mm256_add_epi16(_mm256_unpacklo_epi64(low, high), _mm256_unpackhi_epi64(low, high));
}

// Blends two pixels for each target: `pairs` holds, per 128-bit half, two targets' pixels as
// [a, a + 1, b, b + 1]; `shares` each target's (rest, share) in 64ths, four times (a signed byte
// holds 64, not 128).
VX_WIDE __m256i blendPairs(__m256i pairs, __m256i shares) {
    // Each channel of a pixel beside the same channel of the next.
    const __m256i interleave =
        _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13,
                         10, 14, 11, 15);
    return _mm256_maddubs_epi16(_mm256_shuffle_epi8(pairs, interleave), shares);
}

// Two neighbouring pixels from `row`, at pixel `at`, as 64 bits.
VX_WIDE __m128i pair(const std::uint8_t* row, int at) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + 4 * std::size_t(at)));
}

} // namespace

bool available() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

VX_WIDE QImage halve(const QImage& picture) {
    const int w = picture.width() / 2, h = picture.height() / 2;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* top = picture.constScanLine(2 * y);
        const std::uint8_t* bottom = picture.constScanLine(2 * y + 1);
        std::uint8_t* target = out.scanLine(y);
        for (int x = 0; x < w; x += 8) {
            // Sixteen source pixels of each row make eight targets.
            const int sources = 2 * std::min(8, w - x);
            const std::uint8_t* t = top + 8 * std::size_t(x);
            const std::uint8_t* b = bottom + 8 * std::size_t(x);
            const __m256i first = sumBlocks(loadPixels(t, sources), loadPixels(b, sources));
            const __m256i second = sumBlocks(loadPixels(t + 32, sources - 8), loadPixels(b + 32, sources - 8));
            storePixels(target + 4 * std::size_t(x), packInOrder<2>(first, second), w - x);
        }
    }
    return out;
}

VX_WIDE QImage blend(const QImage& source, QSize size) {
    const int sw = source.width();
    const Axis across = axis(sw, size.width(), 64);
    const Axis down = axis(source.height(), size.height(), 128);
    // Each target's (rest, share) byte pair four times: eight targets take two vectors.
    std::vector<std::uint8_t> shares(8 * std::size_t(size.width() + 8), 0);
    for (int x = 0; x < size.width(); ++x)
        for (int c = 0; c < 4; ++c) {
            shares[8 * std::size_t(x) + 2 * std::size_t(c)] = std::uint8_t(64 - across.share[std::size_t(x)]);
            shares[8 * std::size_t(x) + 2 * std::size_t(c) + 1] = std::uint8_t(across.share[std::size_t(x)]);
        }
    // The row blended down, with room for a pair to be read past its last pixel.
    std::vector<std::uint8_t> row(4 * std::size_t(sw) + 8, 0);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        const std::uint8_t s = std::uint8_t(down.share[std::size_t(y)]);
        const std::uint8_t* top = source.constScanLine(down.first[std::size_t(y)]);
        if (s == 0) {
            std::memcpy(row.data(), top, 4 * std::size_t(sw));
        } else {
            const std::uint8_t* bottom = source.constScanLine(down.first[std::size_t(y)] + 1);
            // Both shares stay under 128, as a signed byte needs: a share of 0 is the copy above.
            const __m256i weights = _mm256_set1_epi16(std::int16_t((128 - s) | (s << 8)));
            for (int x = 0; x < sw; x += 8) {
                const __m256i t = loadPixels(top + 4 * std::size_t(x), sw - x);
                const __m256i b = loadPixels(bottom + 4 * std::size_t(x), sw - x);
                // Unpacking and packing again keep the pixels' order.
                const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(t, b), weights);
                const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(t, b), weights);
                const __m256i half = _mm256_set1_epi16(64);
                const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(_mm256_add_epi16(low, half), 7),
                                                          _mm256_srli_epi16(_mm256_add_epi16(high, half), 7));
                storePixels(row.data() + 4 * std::size_t(x), mixed, sw - x);
            }
        }
        // Then across, eight targets at a time.
        std::uint8_t* target = out.scanLine(y);
        const std::uint8_t* r = row.data();
        const int* first = across.first.data();
        for (int x = 0; x < size.width(); x += 8) {
            const int n = std::min(8, size.width() - x);
            auto at = [&](int i) { return first[x + std::min(i, n - 1)]; };
            const __m256i pairs0 = _mm256_set_m128i(_mm_unpacklo_epi64(pair(r, at(2)), pair(r, at(3))),
                                                    _mm_unpacklo_epi64(pair(r, at(0)), pair(r, at(1))));
            const __m256i pairs1 = _mm256_set_m128i(_mm_unpacklo_epi64(pair(r, at(6)), pair(r, at(7))),
                                                    _mm_unpacklo_epi64(pair(r, at(4)), pair(r, at(5))));
            const std::uint8_t* w = shares.data() + 8 * std::size_t(x);
            const __m256i first4 = blendPairs(pairs0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w)));
            const __m256i last4 = blendPairs(pairs1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + 32)));
            storePixels(target + 4 * std::size_t(x), packInOrder<6>(first4, last4), n);
        }
    }
    return out;
}

} // namespace vx::shrink::wide
