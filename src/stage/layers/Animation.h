#pragma once
#include "stage/layers/LayerValue.h"
#include "stage/layers/TimingCurve.h"

#include <QString>
#include <vector>

namespace vx {

// What an animation shows outside its active time: `forwards` keeps the last value after it
// ends, `backwards` shows the first value during its delay, `both` does both.
enum class FillMode { removed, forwards, backwards, both };

// An explicit animation: basic (from, to), keyframe (values at key times) or a group of others
// sharing one timeline. Durations are seconds; the curve applies to the whole animation.
struct Animation {
    enum class Kind { basic, keyframe, group };
    Kind kind = Kind::basic;
    QString keyPath;
    std::vector<LayerValue> values;  // basic: {from, to}; keyframe: the values
    std::vector<double> keyTimes;    // keyframe: one per value in [0, 1]; empty spreads them evenly
    std::vector<Animation> children; // group: children with duration 0 take the group's duration
    double duration = 0.25;
    double delay = 0; // starts this long after it is added
    TimingCurve curve;
    FillMode fillMode = FillMode::removed;
    bool removedOnCompletion = true;

    static Animation basic(QString keyPath, LayerValue from, LayerValue to, double duration,
                           TimingCurve curve = {});
    static Animation keyframes(QString keyPath, std::vector<LayerValue> values, double duration,
                               TimingCurve curve = {});
    static Animation group(std::vector<Animation> children, double duration, TimingCurve curve = {});

    // Keeps the last value on screen after the end until the animation is removed.
    Animation& keepingEnd() {
        fillMode = FillMode::both;
        removedOnCompletion = false;
        return *this;
    }
    Animation& withFill(FillMode mode) {
        fillMode = mode;
        return *this;
    }
    Animation& withDelay(double seconds) {
        delay = seconds;
        return *this;
    }
    Animation& withKeyTimes(std::vector<double> times) {
        keyTimes = std::move(times);
        return *this;
    }

    // The animation's value for key path `path` at `elapsed` seconds after its begin (already
    // clamped to its active time by the caller); none when it does not animate that path.
    std::optional<LayerValue> valueAt(const QString& path, double elapsed) const;
    // Every key path it animates.
    void collectKeyPaths(std::vector<QString>& out) const;

private:
    std::optional<LayerValue> valueOver(const QString& path, double elapsed, double span) const;
};

} // namespace vx
