#pragma once
#include "base/DescribedError.h"
#include "platform/AudioInput.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace vx {

// Why a movie could not be written or read, with a description fit for the status line.
class MovieError : public DescribedError {
public:
    using DescribedError::DescribedError;
};

// What a live movie holds: one H.264 picture track and `soundTracks` AAC tracks (48 kHz, stereo,
// 160 kbit/s), in that order.
struct MovieFormat {
    QSize size;         // even sides
    int frameRate = 30; // the most frames per second that will come
    qint64 bitRate = 0; // average bits per second of the picture
    int soundTracks = 0;
    QString encoderPreset; // the H.264 encoder's speed preset; empty for the writer's own choice
};

// A movie written while it is recorded. It survives a crash of the program: what was written up
// to then stays playable. A write that fails (a full disk) ends it at its last whole fragment. Every call returns at once; encoding and writing run on a thread of
// the writer's own behind a bounded queue.
class MovieWriter {
public:
    enum class Status { writing, failed, completed, cancelled };
    virtual ~MovieWriter() = default;

    virtual QString path() const = 0;
    virtual Status status() const = 0;
    // What went wrong once the status is failed.
    virtual QString error() const = 0;

    // Whether the picture, or the sound track, has room for more; what finds no room is dropped.
    virtual bool pictureReady() const = 0;
    virtual bool soundReady(int track) const = 0;

    // The movie's time zero, in Clock seconds; before it nothing is appended.
    virtual void startSession(double at) = 0;
    // A frame shown from `at` until the next one; scaled to fit the movie, aspect kept.
    virtual void appendPicture(const QImage& frame, double at) = 0;
    // Sound of a track; kept back to back, following the chunks' times only where they jump.
    virtual void appendSound(int track, const AudioChunk& chunk) = 0;
    // Ends the movie at `at`, the last frame lasting until then, and waits until it is written.
    // True when the movie was completed.
    virtual bool finish(double at) = 0;
    // Stops writing and removes the file.
    virtual void cancel() = 0;
};

// A chapter of a finished movie: a title from `start` to `end` seconds.
struct MovieChapter {
    double start = 0;
    double end = 0;
    QByteArray title; // UTF-8
    bool operator==(const MovieChapter&) const = default;
};

// What a movie on disk holds, as far as finishing it needs.
struct MovieSummary {
    bool picture = false;      // a picture track with at least one frame
    int soundTracks = 0;       // sound tracks, empty ones included
    int filledSoundTracks = 0; // sound tracks with at least one sample
    double duration = 0;       // seconds
};

// Movies: the live writer of a recording and its finishing pass.
class MovieService {
public:
    virtual ~MovieService() = default;

    // Creates `path` exclusively, readable by this user only, and starts writing. Throws MovieError.
    virtual std::unique_ptr<MovieWriter> createWriter(const QString& path, const MovieFormat& format) = 0;
    // Reads the movie through; none when it cannot be read as a movie at all.
    virtual std::optional<MovieSummary> inspect(const QString& path) = 0;
    // A live movie cut off while it was written (a crash, a full disk) may end in part of a
    // fragment, which players decode with errors: cuts it back to the end of its last whole
    // fragment. False when the file holds nothing whole to keep or could not be cut.
    virtual bool keepWholeFragments(const QString& path) = 0;
    // Writes `output` (created like a live movie) from `input`: the picture copied, never encoded
    // again; the sound tracks that hold sound mixed into one AAC track, or the single one copied;
    // the chapters added. Throws MovieError, leaving no `output` behind.
    virtual void rewrite(const QString& input, const QString& output,
                         const std::vector<MovieChapter>& chapters) = 0;
};

} // namespace vx
