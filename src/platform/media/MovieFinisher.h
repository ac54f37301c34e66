#pragma once
#include "platform/MovieService.h"

namespace vx {

// The finishing pass of a recording: reads a live movie through, and writes the movie the
// presenter keeps, with the picture copied, the sound in one track and the chapters.
class MovieFinisher {
public:
    static std::optional<MovieSummary> inspect(const QString& path);
    // Throws MovieError and leaves no `output` behind.
    static void rewrite(const QString& input, const QString& output,
                        const std::vector<MovieChapter>& chapters);
};

} // namespace vx
