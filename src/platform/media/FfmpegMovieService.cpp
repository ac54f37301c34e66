#include "platform/media/FfmpegMovieService.h"
#include "platform/media/MovieEncoder.h"
#include "platform/media/MovieFile.h"
#include "platform/media/MovieFinisher.h"

#include <fcntl.h>
#include <unistd.h>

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

bool FfmpegMovieService::keepWholeFragments(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    const bool kept = cutToWholeFragments(fd);
    ::close(fd);
    return kept;
}

void FfmpegMovieService::rewrite(const QString& input, const QString& output,
                                 const std::vector<MovieChapter>& chapters) {
    MovieFinisher::rewrite(input, output, chapters);
}

} // namespace vx
