#pragma once
#include "base/Lifetime.h"
#include "base/Async.h"
#include "base/SerialQueue.h"
#include "stage/layers/Layer.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

namespace vx {

class Clock;
class Timer;

// What the preview copies: the stage window and the picture it paints. The picture is the
// compositor's latest image, which is never written again once handed out, so it can be read off
// the main thread.
struct PreviewTarget {
    QPointer<QWidget> window;
    std::function<QImage()> picture;
};

// How the preview samples the stage picture.
struct PreviewConfiguration {
    QSize size; // the picture is scaled to fit inside, aspect kept
    double minimumFrameInterval = 1.0 / 20;
    int queueDepth = 3; // pictures being scaled at once; more are skipped
    QImage::Format format = QImage::Format_ARGB32_Premultiplied;
    bool operator==(const PreviewConfiguration&) const = default;
};

// A small live copy of the stage picture for the control panel, shown as the contents of `layer`.
// The stage picture is already composed by us, so the preview takes that image instead of
// capturing the window, and scales it on its own queue, to the preview's size and to the size a
// view shows the layer at. Main thread only; only the scaling runs on `queue`, and its results
// are matched with the current stream back on the main thread.
class StagePreview {
public:
    StagePreview(Layer::Ptr layer, std::shared_ptr<Clock> clock, std::unique_ptr<SerialQueue> queue);
    ~StagePreview();
    StagePreview(const StagePreview&) = delete;
    StagePreview& operator=(const StagePreview&) = delete;

    const Layer::Ptr layer;
    // Called on the main thread when the running stream ended because the stage window went away.
    std::function<void()> onStop;

    // Starts streaming the target's picture; does nothing while a stream runs. Never throws: a
    // target without a picture is logged and leaves the preview empty; a target whose window is
    // gone leaves it idle without a word.
    QCoro::Task<> startPreview(PreviewTarget target);
    // Stops the stream; the last picture stays in the layer.
    QCoro::Task<> stopPreview();
    // After the stage window was resized: the running stream takes the configuration for its new size.
    void reconfigure();

    // 800 pixels wide, with the content area's aspect in an even height; 450 without a width.
    static PreviewConfiguration makeConfiguration(QSizeF contentSize);

    bool isRunning() const { return stream_ != nullptr; }
    QWidget* window() const { return target_.window; }
    const PreviewConfiguration* configuration() const; // null while stopped
    // Counts the streams started so far; a restart shows as a new number.
    quint64 streamNumber() const;
    SerialQueue& queue() const { return *queue_; }

private:
    struct Stream;
    void sample();
    void show(quint64 number, const QImage& image, const QImage& shownCopy);
    void streamStopped(quint64 number);
    void fail(const QString& description);

    std::shared_ptr<Clock> clock_;
    std::unique_ptr<SerialQueue> queue_;
    PreviewTarget target_;
    std::unique_ptr<Stream> stream_;
    quint64 nextNumber_ = 1;
    Lifetime lifetime_;
};

} // namespace vx
