#include "idle/HoldMusic.h"

namespace vx {

void HoldMusic::play(const QString&, double) {
    throw MusicError(QStringLiteral("Hold music is not available in this version of Velantrix yet."));
}

void HoldMusic::ramp(double, double, std::function<void()> completion) {
    if (completion) completion();
}

void HoldMusic::stopPlayback() {
    if (isPlaying) return;
    url.reset();
}

} // namespace vx
