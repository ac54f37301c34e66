#pragma once
#include <QString>
#include <optional>

namespace vx {

// Whose words a caption line holds: the presenter's microphone or the others in the call.
enum class CaptionSpeaker { presenter, others };

// One finished caption line; times are seconds since captions began.
struct CaptionLine {
    double at = 0;
    QString text;
    CaptionSpeaker speaker = CaptionSpeaker::presenter;
    // The last words heard; absent while unknown.
    std::optional<double> end;

    bool operator==(const CaptionLine&) const = default;
};

} // namespace vx
