#pragma once
#include "platform/ContentFilter.h"
#include "platform/ShareableContent.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace vx {

// A failure of the capture service, with a description fit for the status line.
class CaptureError : public std::runtime_error {
public:
    enum class Code {
        NoDisplay,          // no X display, or a required extension is missing
        ContentUnavailable, // the window or display asked for does not exist (any more)
        WindowClosed,       // the captured window was destroyed while streaming
        DisplayRemoved,     // the captured display went away while streaming
        StreamStopped,      // an operation on a stream that has already stopped
        Failed,
    };
    CaptureError(Code code, const QString& description)
        : std::runtime_error(description.toStdString()), code_(code), description_(description) {}
    Code code() const { return code_; }
    QString description() const { return description_; }

private:
    Code code_;
    QString description_;
};

// What the shareable-content query lists.
struct ContentQuery {
    bool excludeDesktopWindows = true;
    bool onScreenWindowsOnly = true;
};

// How a stream delivers frames.
struct StreamConfiguration {
    int width = 1920; // output size in pixels
    int height = 1080;
    bool scalesToFit = true; // content is scaled into the output keeping its aspect ratio
    bool showsCursor = true;
    enum class PixelFormat { BGRA } pixelFormat = PixelFormat::BGRA;
    double minimumFrameInterval = 0;  // seconds; 0 means as fast as changes arrive
    std::optional<QRectF> sourceRect; // points, inside the filter's content rectangle
    int queueDepth = 0;               // 0: the service's default

    bool operator==(const StreamConfiguration&) const = default;
};

// One delivered frame. `image` is 32-bit BGRA in memory (Format_RGB32 for opaque content,
// Format_ARGB32_Premultiplied for a translucent window). Hold it as long as needed: the stream
// reuses a buffer only once nobody else holds it.
struct CaptureFrame {
    QImage image;
    double timestamp = 0; // seconds on a monotonic scale
    // Which of the stream's contents the frame shows: 0 for the filter the stream was made with,
    // one more for each content filter applied since (a refused one counts nothing). Frames of an
    // earlier content can still arrive after a new one was applied.
    int content = 0;
};

// Callbacks of a stream. `frame` runs on the stream's own capture thread and must only hand the
// frame on (for example with onMain); `stopped` runs on a thread of the service's choosing.
struct StreamHandlers {
    std::function<void(const CaptureFrame&)> frame;
    std::function<void(const CaptureError&)> stopped;
};

// A running capture. Operations are awaited on the main thread and throw CaptureError.
class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual QCoro::Task<> startCapture() = 0;
    virtual QCoro::Task<> updateConfiguration(StreamConfiguration configuration) = 0;
    virtual QCoro::Task<> updateContentFilter(ContentFilter filter) = 0;
    // Never throws; stopping a stopped stream does nothing.
    virtual QCoro::Task<> stopCapture() = 0;
};

// The screen-capture service.
class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Displays in the system's order; windows front to back; applications that own windows plus
    // this program.
    virtual QCoro::Task<ShareableContent> shareableContent(ContentQuery query) = 0;
    // A stream that runs once started. Handlers are called until it stops.
    virtual std::shared_ptr<CaptureStream> makeStream(ContentFilter filter, StreamConfiguration configuration,
                                                      StreamHandlers handlers) = 0;
};

} // namespace vx

namespace vx {
// Where content of size `source` lands inside an output of size `output`: scaled to fit keeping
// its aspect ratio and centred when `scalesToFit`, else the whole output.
QRectF outputRect(const QSizeF& source, const QSizeF& output, bool scalesToFit);
// A short description of a filter for logs ("window 0x400001", "display 1 without 2 apps", ...).
QString describe(const ContentFilter& filter);
} // namespace vx
