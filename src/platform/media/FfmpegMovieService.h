#pragma once
#include "platform/MovieService.h"

namespace vx {

// Movies through FFmpeg's libraries: libx264 and the native AAC encoder into QuickTime files.
class FfmpegMovieService final : public MovieService {
public:
    FfmpegMovieService();
    std::unique_ptr<MovieWriter> createWriter(const QString& path, const MovieFormat& format) override;
    std::optional<MovieSummary> inspect(const QString& path) override;
    bool keepWholeFragments(const QString& path) override;
    void rewrite(const QString& input, const QString& output,
                 const std::vector<MovieChapter>& chapters) override;
};

} // namespace vx
