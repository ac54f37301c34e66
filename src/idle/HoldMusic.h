#pragma once
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace vx {

class MusicError : public std::runtime_error {
public:
    explicit MusicError(const QString& description)
        : std::runtime_error(description.toStdString()), description_(description) {}
    QString description() const { return description_; }

private:
    QString description_;
};

// Hold music for the idle screen. Playback is not available in this build: play() fails with a
// clear message, so the model switches the music off and says why.
class HoldMusic {
public:
    bool isPlaying = false;
    double volume = 0.5;
    std::optional<QString> url;

    // Plays the file in a loop, fading in to volume squared. Throws MusicError.
    void play(const QString& file, double fadeIn);
    void ramp(double target, double duration, std::function<void()> completion);
    void stopPlayback();
};

} // namespace vx
