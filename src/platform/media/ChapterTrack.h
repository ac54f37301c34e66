#pragma once
#include "platform/MovieService.h"

#include <QByteArray>

namespace vx {

// The chapter list of a finished movie, written by hand: a disabled text track of 3GPP timed text
// ('tx3g', font "Helvetica", language "en"), one sample per chapter, that the picture track alone
// names as its chapter list. The muxer's own chapters differ in every one of these points.

// The track's sample description: 68 bytes.
QByteArray chapterDescription();
// One chapter's sample: the title's length in 16 bits, then the title.
QByteArray chapterSample(const QByteArray& title);

// Adds the chapter track to the QuickTime movie open as `fd`, whose movie header must be its last
// box (as the muxer leaves it without fast start). Throws MovieError; the file is then unusable.
void addChapterTrack(int fd, const std::vector<MovieChapter>& chapters);

} // namespace vx
