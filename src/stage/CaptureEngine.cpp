#include "stage/CaptureEngine.h"

#include "base/TraceLog.h"
#include "stage/layers/Transaction.h"

#include <QPointer>
#include <cmath>

namespace vx {

QSizeF captureSize(QSizeF points, double scale) {
    double w = std::max(2.0, points.width() * scale);
    double h = std::max(2.0, points.height() * scale);
    const double longer = std::max(w, h);
    if (longer > 2560) {
        w *= 2560 / longer;
        h *= 2560 / longer;
    }
    // Nearest even number, halves away from zero; never below 2, even for extremely thin sizes.
    auto even = [](double v) { return std::max(2.0, 2.0 * std::round(v / 2.0)); };
    return {even(w), even(h)};
}

CaptureEngine::CaptureEngine(std::shared_ptr<ScreenCapture> service)
    : layer(Layer::make()), service_(std::move(service)) {
    layer->setName("capture");
    layer->setContentsGravity(ContentsGravity::resizeAspect);
}

CaptureEngine::~CaptureEngine() = default;

StreamConfiguration CaptureEngine::makeConfiguration(QSizeF size) const {
    StreamConfiguration c;
    c.width = int(size.width());
    c.height = int(size.height());
    c.scalesToFit = true;
    c.showsCursor = cursorShown_;
    c.pixelFormat = StreamConfiguration::PixelFormat::BGRA;
    c.minimumFrameInterval = 1.0 / std::max(frameRate, 1);
    c.sourceRect = crop_;
    return c;
}

QCoro::Task<> CaptureEngine::startCapture(ContentFilter filter, QSizeF size, std::optional<QRectF> crop) {
    crop_ = crop;
    auto lock = co_await operations_.lock();
    // A start queued behind this one may have stored its own crop meanwhile.
    crop_ = crop;
    const StreamConfiguration configuration = makeConfiguration(size);
    if (stream_) {
        auto stream = stream_;
        co_await stream->updateConfiguration(configuration);
        co_await stream->updateContentFilter(std::move(filter));
    } else {
        const quint64 number = nextStreamNumber_++;
        QPointer<CaptureEngine> self(this);
        StreamHandlers handlers;
        handlers.frame = [self, number](const CaptureFrame& frame) {
            if (frame.image.isNull()) return;
            QImage image = frame.image;
            onMain([self, number, image] {
                if (self) self->showFrame(number, image);
            });
        };
        handlers.stopped = [self, number](const CaptureError& error) {
            onMain([self, number, error] {
                if (self) self->streamStopped(number, error);
            });
        };
        auto stream = service_->makeStream(std::move(filter), configuration, std::move(handlers));
        co_await stream->startCapture();
        stream_ = std::move(stream);
        streamNumber_ = number;
    }
    frameSize = size;
    wantedSize_ = size;
}

QCoro::Task<> CaptureEngine::stopCapture() {
    auto lock = co_await operations_.lock();
    auto stream = std::move(stream_);
    stream_.reset();
    streamNumber_ = 0;
    gotFrame_ = false;
    frozen = false;
    awaited.reset();
    latestFrame = QImage();
    if (stream) {
        try {
            co_await stream->stopCapture();
        } catch (...) {
        }
    }
    setLayerContents(QImage());
}

QCoro::Task<> CaptureEngine::reconfigure() {
    auto lock = co_await operations_.lock();
    if (!stream_) co_return;
    auto stream = stream_;
    try {
        co_await stream->updateConfiguration(makeConfiguration(frameSize));
    } catch (...) {
    }
}

void CaptureEngine::applyLater(StreamConfiguration configuration) {
    auto stream = stream_;
    if (!stream) return;
    spawn(
        [](std::shared_ptr<CaptureStream> s, StreamConfiguration c) -> QCoro::Task<> {
            try {
                co_await s->updateConfiguration(std::move(c));
            } catch (...) {
            }
        }(stream, configuration),
        "cursor or crop update");
}

void CaptureEngine::showCursor(bool shown) {
    if (shown == cursorShown_) return;
    cursorShown_ = shown;
    if (stream_) applyLater(makeConfiguration(frameSize));
}

void CaptureEngine::updateCrop(const QRectF& rect) {
    if (!stream_ || !crop_ || rect == *crop_) return;
    crop_ = rect;
    applyLater(makeConfiguration(wantedSize_.value_or(frameSize)));
}

QCoro::Task<> CaptureEngine::resize(QSizeF size) {
    wantedSize_ = size;
    if (resizing_) co_return;
    resizing_ = true;
    std::weak_ptr<bool> alive = alive_;
    try {
        while (stream_ && wantedSize_ && *wantedSize_ != frameSize) {
            const QSizeF w = *wantedSize_;
            auto stream = stream_;
            co_await stream->updateConfiguration(makeConfiguration(w));
            if (alive.expired()) co_return;
            frameSize = w;
        }
    } catch (const CaptureError& e) {
        logLine(QStringLiteral("Velantrix: resize failed: %1").arg(e.description()));
    } catch (const std::exception& e) {
        logLine(QStringLiteral("Velantrix: resize failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!alive.expired()) resizing_ = false;
}

void CaptureEngine::setLayerContents(const QImage& image) {
    withoutActions([&] { layer->setContents(image); });
}

void CaptureEngine::showFrame(quint64 streamNumber, const QImage& image) {
    // Frames of a stream that was stopped or replaced never reach the picture.
    if (frozen || !stream_ || streamNumber != streamNumber_) return;
    latestFrame = image;
    setLayerContents(image);
    if (awaited) {
        if (awaited->frames > 1) {
            --awaited->frames;
        } else {
            auto then = std::move(awaited->then);
            awaited.reset();
            if (then) then();
        }
    }
    if (!gotFrame_) {
        gotFrame_ = true;
        if (onFirstFrame) onFirstFrame();
    }
}

void CaptureEngine::streamStopped(quint64 streamNumber, const CaptureError& error) {
    if (!stream_ || streamNumber != streamNumber_) return;
    stream_.reset();
    streamNumber_ = 0;
    latestFrame = QImage();
    awaited.reset();
    setLayerContents(QImage());
    if (onStop) onStop(error);
}

} // namespace vx
