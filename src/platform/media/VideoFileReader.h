#pragma once
#include "platform/media/FfmpegFile.h"

#include <QImage>
#include <QSize>

struct SwsContext;

namespace vx {

// Reads a movie's pictures in order, fitted within a size and turned upright, and starts over at
// the end with the times running on, so a loop has no seam.
class VideoFileReader {
public:
    // Throws MediaError when the file has no video stream that can be decoded.
    VideoFileReader(const QString& path, QSize maxSize);
    ~VideoFileReader();
    VideoFileReader(const VideoFileReader&) = delete;
    VideoFileReader& operator=(const VideoFileReader&) = delete;

    // The next picture into `into` (its pixels are reused when nobody else holds them) and its
    // time in seconds since the first picture of the first pass. False when a whole pass gives no
    // picture.
    bool next(QImage& into, double& at);
    QSize frameSize() const { return size_; }
    // The length of one pass, known once the first pass has ended; 0 before.
    double passLength() const { return passLength_; }

private:
    bool decodeOne(double& pts);
    void convert(QImage& into);

    FfmpegFile file_;
    int index_ = -1;
    CodecContext decoder_;
    FramePtr frame_;
    SwsContext* sws_ = nullptr;
    int rotation_ = 0; // clockwise degrees to turn each picture upright
    QSize scaled_;     // the picture's size before turning
    QSize size_;       // after turning
    double timeBase_ = 0;
    double frameStep_ = 1.0 / 30;
    std::optional<double> firstPts_;
    double lastPts_ = 0;
    double offset_ = 0; // added to every time of the current pass
    double passLength_ = 0;
    int framesThisPass_ = 0;
};

} // namespace vx
