#pragma once
#include "recording/StageRecorder.h"
#include "recording/Take.h"

namespace vx {

// What the queue owns while a recording runs.
struct StageRecorder::Live {
    std::shared_ptr<Take> take;
    std::unique_ptr<MovieWriter> writer;
    int voiceTrack = -1;
    int soundTrack = -1;
    std::unique_ptr<AudioStream> microphone;
    std::unique_ptr<AudioStream> sound;
    std::vector<Chapter> chapters;
    std::optional<double> startPTS;
    bool begun = false;
    bool failed = false;
};

// The live pass's end: the temporary movie (none when nothing usable was recorded), the marks,
// and why the movie isn't complete when it isn't.
struct StageRecorder::Finished {
    std::optional<QString> movie;
    std::vector<Chapter> chapters;
    std::optional<QString> problem;
    std::shared_ptr<Take> take;
};

} // namespace vx
