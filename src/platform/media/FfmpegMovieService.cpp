#include "FfmpegMovieService.h"
#include "MovieEncoder.h"
#include "MovieFinisher.h"

namespace vx {

std::unique_ptr<MovieWriter> FfmpegMovieService::createWriter(const QString& path,
                                                              const MovieFormat& format) {
    return std::make_unique<MovieEncoder>(path, format);
}

std::optional<MovieSummary> FfmpegMovieService::inspect(const QString& path) {
    return MovieFinisher::inspect(path);
}

void FfmpegMovieService::rewrite(const QString& input, const QString& output,
                                 const std::vector<MovieChapter>& chapters) {
    MovieFinisher::rewrite(input, output, chapters);
}

} // namespace vx
