#include "stage/layers/Animation.h"

#include <algorithm>
#include <cmath>

namespace vx {

Animation Animation::basic(QString keyPath, LayerValue from, LayerValue to, double duration,
                           TimingCurve curve) {
    Animation a;
    a.kind = Kind::basic;
    a.keyPath = std::move(keyPath);
    a.values = {std::move(from), std::move(to)};
    a.duration = duration;
    a.curve = std::move(curve);
    return a;
}

Animation Animation::keyframes(QString keyPath, std::vector<LayerValue> values, double duration,
                               TimingCurve curve) {
    Animation a;
    a.kind = Kind::keyframe;
    a.keyPath = std::move(keyPath);
    a.values = std::move(values);
    a.duration = duration;
    a.curve = std::move(curve);
    return a;
}

Animation Animation::group(std::vector<Animation> children, double duration, TimingCurve curve) {
    Animation a;
    a.kind = Kind::group;
    a.children = std::move(children);
    a.duration = duration;
    a.curve = std::move(curve);
    return a;
}

namespace {

LayerValue sampleValues(const std::vector<LayerValue>& values, const std::vector<double>& keyTimes,
                        double p) {
    const std::size_t n = values.size();
    if (n == 1) return values.front();
    auto timeOf = [&](std::size_t i) {
        return keyTimes.size() == n ? keyTimes[i] : double(i) / double(n - 1);
    };
    if (p <= timeOf(0)) {
        // Overshooting curves extrapolate the first segment.
        const double span = timeOf(1) - timeOf(0);
        return span > 0 ? interpolate(values[0], values[1], (p - timeOf(0)) / span) : values[0];
    }
    for (std::size_t i = 1; i < n; ++i) {
        if (p <= timeOf(i) || i == n - 1) {
            const double span = timeOf(i) - timeOf(i - 1);
            const double local = span > 0 ? (p - timeOf(i - 1)) / span : 1.0;
            return interpolate(values[i - 1], values[i], local);
        }
    }
    return values.back();
}

} // namespace

std::optional<LayerValue> Animation::valueAt(const QString& path, double elapsed) const {
    return valueOver(path, elapsed, duration);
}

std::optional<LayerValue> Animation::valueOver(const QString& path, double elapsed, double span) const {
    const double progress = span > 0 ? std::clamp(elapsed / span, 0.0, 1.0) : 1.0;
    const double eased = curve.valueAt(progress);
    if (kind == Kind::group) {
        std::optional<LayerValue> out;
        const double groupTime = eased * span;
        for (const Animation& child : children) {
            const double childSpan = child.duration > 0 ? child.duration : span;
            const double local = std::clamp(groupTime - child.delay, 0.0, childSpan);
            if (auto v = child.valueOver(path, local, childSpan)) out = std::move(v);
        }
        return out;
    }
    if (keyPath != path || values.empty()) return std::nullopt;
    return sampleValues(values, kind == Kind::keyframe ? keyTimes : std::vector<double>{}, eased);
}

void Animation::collectKeyPaths(std::vector<QString>& out) const {
    if (kind == Kind::group) {
        for (const Animation& c : children)
            c.collectKeyPaths(out);
    } else if (std::find(out.begin(), out.end(), keyPath) == out.end()) {
        out.push_back(keyPath);
    }
}

} // namespace vx
