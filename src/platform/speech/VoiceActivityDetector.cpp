#include "VoiceActivityDetector.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vx {

namespace {
class Detector final : public WindowedAnalyzer {
public:
    using WindowedAnalyzer::WindowedAnalyzer;

protected:
    double rate(const std::vector<float>& window, int sampleRate) override {
        return VoiceActivityDetector::speechConfidence(window, sampleRate);
    }
};

struct Frame {
    double level = -100;    // dBFS
    double periodicity = 0; // best normalised autocorrelation in the pitch range
    int lag = 0;
};

Frame measure(const float* x, int n, int minLag, int maxLag) {
    Frame f;
    double energy = 0;
    for (int i = 0; i < n; ++i)
        energy += double(x[i]) * x[i];
    f.level = 10.0 * std::log10(energy / n + 1e-12);
    if (f.level < -55) return f;
    std::vector<double> p(std::size_t(maxLag + 2), 0.0);
    for (int lag = minLag; lag <= maxLag + 1; ++lag) {
        double r = 0, a = 0, b = 0;
        for (int i = 0; i + lag < n; ++i) {
            r += double(x[i]) * x[i + lag];
            a += double(x[i]) * x[i];
            b += double(x[i + lag]) * x[i + lag];
        }
        p[std::size_t(lag)] = r / std::sqrt(a * b + 1e-12);
        f.periodicity = std::max(f.periodicity, p[std::size_t(lag)]);
    }
    // The shortest period that is nearly as good as the best, so a steady tone always reads
    // the same and not as one multiple of its period or another.
    for (int lag = minLag + 1; lag <= maxLag; ++lag) {
        const double v = p[std::size_t(lag)];
        if (v >= 0.9 * f.periodicity && v >= p[std::size_t(lag - 1)] && v >= p[std::size_t(lag + 1)]) {
            f.lag = lag;
            break;
        }
    }
    return f;
}

double ramp(double v, double from, double to) {
    return std::clamp((v - from) / (to - from), 0.0, 1.0);
}
} // namespace

std::unique_ptr<SoundAnalyzer> VoiceActivityDetector::makeAnalyzer(int sampleRate, int channels,
                                                                   double window, double overlap,
                                                                   ResultHandler onResult) {
    return std::make_unique<Detector>(sampleRate, channels, window, overlap, std::move(onResult));
}

double VoiceActivityDetector::speechConfidence(const std::vector<float>& window, int sampleRate) {
    const int n = int(sampleRate * 0.03); // 30 ms frames: two periods of a low voice
    const int minLag = sampleRate / 400, maxLag = sampleRate / 70;
    std::vector<Frame> frames;
    for (std::size_t at = 0; at + std::size_t(n) <= window.size(); at += std::size_t(n / 2))
        frames.push_back(measure(window.data() + at, n, minLag, maxLag));
    if (frames.size() < 4) return 0;

    std::vector<double> levels;
    for (const Frame& f : frames)
        levels.push_back(f.level);
    std::sort(levels.begin(), levels.end());
    const double loud = levels[levels.size() * 9 / 10];
    const double quiet = levels[levels.size() / 10];
    if (loud < -50) return 0; // silence

    // Voiced frames: loud enough and clearly periodic at a voice's pitch.
    std::vector<int> lags;
    for (const Frame& f : frames)
        if (f.level >= loud - 20 && f.periodicity >= 0.5) lags.push_back(f.lag);
    const double voicedShare = double(lags.size()) / double(frames.size());
    // Speech rises and falls by syllables; tones and hiss stay level.
    const double swing = loud - quiet;
    // A voice's pitch glides; a held or repeated note stays put.
    double gliding = 0;
    if (lags.size() >= 3) {
        std::sort(lags.begin(), lags.end());
        const double low = lags[lags.size() / 10], high = lags[lags.size() * 9 / 10],
                     mid = lags[lags.size() / 2];
        gliding = (high - low) / mid;
    }
    return ramp(voicedShare, 0.05, 0.2) * ramp(swing, 6, 12) * ramp(gliding, 0.04, 0.12);
}

} // namespace vx
