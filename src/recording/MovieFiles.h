#pragma once
#include <QString>
#include <optional>

namespace vx {

// The private folder of recordings in progress inside `root`: made readable by this user only,
// or an existing one that already is. Throws RecorderError.
QString recordingFolder(const QString& root);
// That folder when it exists and is ours alone.
std::optional<QString> existingRecordingFolder(const QString& root);
// A new name for a movie in `folder`: "Velantrix-" and a random UUID.
QString newMoviePath(const QString& folder);

// Moves a finished movie to where the presenter chose, also onto another file system. A file
// already there is replaced only once the movie is complete beside it. The error, or none.
std::optional<QString> placeMovie(const QString& from, const QString& to);
// Copies a file, replacing what is at `to` only once the copy is complete there. The error, or none.
std::optional<QString> copyFile(const QString& from, const QString& to);

// The subtitles' place beside a movie: the same name with the extension "srt".
QString subtitlesPath(const QString& movie);
// Writes subtitles beside a movie as UTF-8, unless a file of that name is there already, which
// is never replaced. Their location, or none when they could not be written there.
std::optional<QString> writeSubtitlesBeside(const QString& movie, const QString& text);
// Writes subtitles where the presenter chose, as UTF-8, replacing the file only once complete. The
// error, or none.
std::optional<QString> writeSubtitles(const QString& path, const QString& text);

} // namespace vx
