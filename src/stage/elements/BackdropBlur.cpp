#include "stage/elements/BackdropBlur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace vx {

namespace {

constexpr double kWidth = 160;
constexpr double kSigma = 5;
constexpr double kExposure = -1.6;
constexpr int kLobes = 3;

// Premultiplied linear-light RGBA, rows top down.
struct Plane {
    int width = 0;
    int height = 0;
    std::vector<std::array<float, 4>> px;
    Plane(int w, int h) : width(w), height(h), px(std::size_t(w) * std::size_t(h)) {}
    std::array<float, 4>& at(int x, int y) {
        return px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    const std::array<float, 4>& at(int x, int y) const {
        return px[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

float toLinear(int v) {
    const double c = v / 255.0;
    return float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
}

// Linear light back to 8-bit sRGB, through a table fine enough to keep every code near black.
int toEncoded(float linear) {
    constexpr int steps = 4096;
    static const std::array<int, steps + 1> table = [] {
        std::array<int, steps + 1> t{};
        for (int i = 0; i <= steps; ++i) {
            const double c = double(i) / steps;
            const double e = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
            t[std::size_t(i)] = int(std::lround(e * 255));
        }
        return t;
    }();
    return table[std::size_t(std::lround(std::clamp(double(linear), 0.0, 1.0) * steps))];
}

const std::array<float, 256>& linearTable() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[std::size_t(i)] = toLinear(i);
        return t;
    }();
    return table;
}

// Averages k x k blocks while reading the frame, so the Lanczos pass starts from about twice the
// final width instead of the whole frame. Large blocks are sampled at every other pixel: the blur
// that follows hides the difference and the frame is read four times faster.
Plane reduce(const QImage& frame, int k) {
    const auto& lin = linearTable();
    Plane out(frame.width() / k, frame.height() / k);
    const int step = k >= 4 ? 2 : 1;
    const int samples = (k + step - 1) / step;
    const float norm = 1.0f / float(samples * samples);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            std::array<float, 4> sum{};
            for (int j = 0; j < k; j += step) {
                const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y * k + j)) + x * k;
                for (int i = 0; i < k; i += step) {
                    const QRgb c = row[i];
                    sum[0] += lin[std::size_t(qRed(c))];
                    sum[1] += lin[std::size_t(qGreen(c))];
                    sum[2] += lin[std::size_t(qBlue(c))];
                    sum[3] += float(qAlpha(c)) / 255.0f;
                }
            }
            for (auto& v : sum)
                v *= norm;
            out.at(x, y) = sum;
        }
    }
    return out;
}

double sinc(double x) {
    if (std::abs(x) < 1e-9) return 1;
    const double px = M_PI * x;
    return std::sin(px) / px;
}

// Weights of one output sample: first source index and normalised weights.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Lanczos resampling of `length` samples to `outLength`, the kernel widened by the reduction.
std::vector<Taps> lanczosTaps(int outLength, double scale) {
    const double widen = std::max(1.0, 1 / scale);
    const double support = kLobes * widen;
    std::vector<Taps> taps(static_cast<std::size_t>(outLength));
    for (int o = 0; o < outLength; ++o) {
        const double centre = (o + 0.5) / scale - 0.5;
        const int first = int(std::floor(centre - support)) + 1;
        const int last = int(std::ceil(centre + support)) - 1;
        Taps& t = taps[std::size_t(o)];
        t.first = first;
        double total = 0;
        for (int i = first; i <= last; ++i) {
            const double d = (i - centre) / widen;
            const double w = std::abs(d) < kLobes ? sinc(d) * sinc(d / kLobes) : 0;
            t.weights.push_back(float(w));
            total += w;
        }
        if (total != 0)
            for (auto& w : t.weights)
                w = float(w / total);
    }
    return taps;
}

// One separable pass along x (`horizontal`) or y; sources outside the plane repeat its edge.
Plane resample(const Plane& in, const std::vector<Taps>& taps, bool horizontal) {
    Plane out(horizontal ? int(taps.size()) : in.width, horizontal ? in.height : int(taps.size()));
    const int limit = (horizontal ? in.width : in.height) - 1;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Taps& t = taps[std::size_t(horizontal ? x : y)];
            std::array<float, 4> sum{};
            for (std::size_t i = 0; i < t.weights.size(); ++i) {
                const int s = std::clamp(t.first + int(i), 0, limit);
                const auto& p = horizontal ? in.at(s, y) : in.at(x, s);
                for (std::size_t c = 0; c < 4; ++c)
                    sum[c] += t.weights[i] * p[c];
            }
            out.at(x, y) = sum;
        }
    }
    return out;
}

std::vector<Taps> gaussianTaps(int length) {
    const int radius = int(std::ceil(3 * kSigma));
    std::vector<float> kernel;
    double total = 0;
    for (int i = -radius; i <= radius; ++i) {
        const double w = std::exp(-(i * i) / (2 * kSigma * kSigma));
        kernel.push_back(float(w));
        total += w;
    }
    for (auto& w : kernel)
        w = float(w / total);
    std::vector<Taps> taps(static_cast<std::size_t>(length));
    for (int o = 0; o < length; ++o)
        taps[std::size_t(o)] = Taps{o - radius, kernel};
    return taps;
}

QImage encode(const Plane& p) {
    QImage out(p.width, p.height, QImage::Format_ARGB32_Premultiplied);
    const float gain = float(std::pow(2.0, kExposure));
    for (int y = 0; y < p.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < p.width; ++x) {
            const auto& v = p.at(x, y);
            const int a = int(std::lround(std::clamp(v[3], 0.0f, 1.0f) * 255));
            // Premultiplied colour never exceeds its alpha.
            auto channel = [&](float c) { return std::min(a, toEncoded(c * gain)); };
            row[x] = qRgba(channel(v[0]), channel(v[1]), channel(v[2]), a);
        }
    }
    return out;
}

} // namespace

QImage blurredBackdropImage(const QImage& frame) {
    const int w = frame.width(), h = frame.height();
    if (w < 8 || h < 8) return {};
    const QImage source =
        frame.format() == QImage::Format_ARGB32_Premultiplied || frame.format() == QImage::Format_RGB32
            ? frame
            : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double scale = kWidth / w;
    const double scaledW = kWidth, scaledH = h * scale;
    const int cropW = int(std::floor(scaledW - 2)), cropH = int(std::floor(scaledH - 2));
    if (cropW < 2 || cropH < 2) return {};
    const int k = std::max(1, std::min(w / int(2 * kWidth), h / 4));
    const Plane reduced = reduce(source, k);
    const int outW = int(std::ceil(scaledW)), outH = int(std::ceil(scaledH));
    const Plane wide = resample(reduced, lanczosTaps(outW, double(outW) / reduced.width), true);
    const Plane scaled = resample(wide, lanczosTaps(outH, scaledH / reduced.height), false);
    // The edge pixel, half covered by the scaled picture, is dropped; the blur repeats the new edge.
    Plane cropped(cropW, cropH);
    for (int y = 0; y < cropH; ++y)
        for (int x = 0; x < cropW; ++x)
            cropped.at(x, y) = scaled.at(x + 1, y + 1);
    const Plane across = resample(cropped, gaussianTaps(cropW), true);
    return encode(resample(across, gaussianTaps(cropH), false));
}

} // namespace vx
