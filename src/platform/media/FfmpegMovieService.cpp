#include "platform/media/FfmpegMovieService.h"
#include "platform/media/MovieEncoder.h"
#include "platform/media/MovieFinisher.h"

extern "C" {
#include <libavutil/log.h>
}

namespace vx {

FfmpegMovieService::FfmpegMovieService() {
    // The encoders' statistics are no business of the presenter's terminal.
    av_log_set_level(AV_LOG_ERROR);
}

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
