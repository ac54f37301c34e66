#include "stage/CaptureEngine.h"
#include "base/LogCategories.h"

#include "base/TraceLog.h"
#include "stage/layers/Transaction.h"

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

namespace {
QString failureText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const CaptureError& e) {
        return e.description();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The engine goes on after these failures; the log keeps them.
void logIgnored(const char* what, const std::exception_ptr& error) {
    qCWarning(lcCapture).noquote()
        << QStringLiteral("Velantrix: %1 failed: %2").arg(QLatin1String(what), failureText(error));
}
} // namespace

CaptureEngine::CaptureEngine(std::shared_ptr<ScreenCapture> service)
    : layer_(Layer::make()), service_(std::move(service)),
      frames_(this, [this](Arrived frame) { showFrame(frame); }) {
    layer_->setName("capture");
    layer_->setContentsGravity(ContentsGravity::resizeAspect);
}

CaptureEngine::~CaptureEngine() { supersede(newest_.state_); }

void CaptureEngine::supersede(std::shared_ptr<CaptureStart::State> state) {
    while (state) {
        state->superseded = true;
        // Resumed from the event loop: the superseding call is still on its way.
        if (auto waiter = std::exchange(state->waiter, {})) onMain([waiter] { waiter.resume(); });
        state = std::exchange(state->fallback, nullptr);
    }
}

void CaptureEngine::giveWay(const std::shared_ptr<CaptureStart::State>& failed) {
    auto fallback = std::exchange(failed->fallback, nullptr);
    failed->superseded = true;
    if (newest_.state_ == failed) {
        if (fallback) newest_.state_ = std::move(fallback);
        return;
    }
    // A newer start was asked meanwhile: it falls back past the failed one.
    for (auto s = newest_.state_; s; s = s->fallback) {
        if (s->fallback == failed) {
            s->fallback = std::move(fallback);
            return;
        }
    }
}

StreamConfiguration CaptureEngine::makeConfiguration(QSizeF size) const {
    StreamConfiguration c;
    c.width = int(size.width());
    c.height = int(size.height());
    c.scalesToFit = true;
    c.showsCursor = cursorShown_;
    c.pixelFormat = StreamConfiguration::PixelFormat::BGRA;
    c.minimumFrameInterval = 1.0 / std::max(frameRate_, 1);
    c.sourceRect = crop_;
    return c;
}

QCoro::Task<CaptureStart> CaptureEngine::startCapture(ContentFilter filter, QSizeF size,
                                                      std::optional<QRectF> crop) {
    const auto alive = lifetime_.token();
    const CaptureStart start;
    start.state_->fallback = std::exchange(newest_, start).state_;
    crop_ = crop;
    auto lock = co_await operations_.lock();
    if (!alive) co_return start;
    // A start queued behind this one may have stored its own crop meanwhile.
    crop_ = crop;
    const StreamConfiguration configuration = makeConfiguration(size);
    // From the new configuration on, a frame of the content shown so far may already be laid out
    // in the new content's shape: the picture keeps what it shows until the new content arrives.
    const int shownBefore = firstShown_;
    if (stream_) firstShown_ = content_ + 1;
    try {
        if (stream_) {
            auto stream = stream_;
            co_await stream->updateConfiguration(configuration);
            if (!alive) co_return start;
            co_await stream->updateContentFilter(filter);
            if (!alive) co_return start;
            filter_ = std::move(filter);
            ++content_;
        } else {
            const quint64 number = nextStreamNumber_++;
            StreamHandlers handlers;
            handlers.frame = [frames = frames_.sender(), number](const CaptureFrame& frame) {
                if (!frame.image.isNull()) frames.put(Arrived{number, frame.content, frame.image});
            };
            handlers.stopped = [this, alive, number](const CaptureError& error) {
                onMain([this, alive, number, error] {
                    if (alive) streamStopped(number, error);
                });
            };
            auto stream = service_->makeStream(filter, configuration, std::move(handlers));
            co_await stream->startCapture();
            if (!alive) co_return start; // the stream ends with this coroutine
            stream_ = std::move(stream);
            filter_ = std::move(filter);
            streamNumber_ = number;
            content_ = 0;
            firstShown_ = 0;
        }
    } catch (...) {
        if (alive) {
            // The stream shows what it showed before, so the start waiting for it still answers,
            // and the picture takes that content again, from its latest frame.
            giveWay(start.state_);
            firstShown_ = shownBefore;
            if (auto frame = std::exchange(setAside_, std::nullopt)) showFrame(*frame);
        }
        throw;
    }
    setAside_.reset();
    frameSize_ = size;
    wantedSize_ = size;
    supersede(std::exchange(start.state_->fallback, nullptr));
    start.state_->applied = true;
    start.state_->stream = streamNumber_;
    start.state_->content = content_;
    // The stream may have handed on the new content before telling us it applied it.
    if (shownContent_) countFrame(shownContent_->first, shownContent_->second);
    co_return start;
}

QCoro::Task<> CaptureEngine::stopCapture() {
    const auto alive = lifetime_.token();
    supersede(newest_.state_);
    auto lock = co_await operations_.lock();
    if (!alive) co_return;
    auto stream = std::move(stream_);
    stream_.reset();
    streamNumber_ = 0;
    shownContent_.reset();
    setAside_.reset();
    filter_.reset();
    gotFrame_ = false;
    holds_.clear();
    latestFrame_ = QImage();
    frames_.clear();
    if (stream) {
        try {
            co_await stream->stopCapture();
        } catch (...) {
            logIgnored("stopping the capture", std::current_exception());
        }
        if (!alive) co_return;
    }
    setLayerContents(QImage());
}

QCoro::Task<> CaptureEngine::reconfigure() {
    const auto alive = lifetime_.token();
    auto lock = co_await operations_.lock();
    if (!alive || !stream_) co_return;
    auto stream = stream_;
    try {
        co_await stream->updateConfiguration(makeConfiguration(frameSize_));
    } catch (...) {
        logIgnored("reconfiguring the capture", std::current_exception());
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
                logIgnored("updating the cursor or crop", std::current_exception());
            }
        }(stream, configuration),
        "cursor or crop update");
}

void CaptureEngine::release(HoldReason reason) {
    if (!holds_.erase(reason) || held()) return;
    // At the size asked for last: a resize may be on its way.
    if (stream_) applyLater(makeConfiguration(wantedSize_.value_or(frameSize_)));
}

void CaptureEngine::showCursor(bool shown) {
    if (shown == cursorShown_) return;
    cursorShown_ = shown;
    if (stream_) applyLater(makeConfiguration(frameSize_));
}

void CaptureEngine::updateCrop(const QRectF& rect) {
    if (!stream_ || !crop_ || rect == *crop_) return;
    crop_ = rect;
    applyLater(makeConfiguration(wantedSize_.value_or(frameSize_)));
}

QCoro::Task<> CaptureEngine::resize(QSizeF size) {
    wantedSize_ = size;
    if (resizing_) co_return;
    resizing_ = true;
    const auto alive = lifetime_.token();
    try {
        while (stream_ && wantedSize_ && *wantedSize_ != frameSize_) {
            const QSizeF w = *wantedSize_;
            auto stream = stream_;
            co_await stream->updateConfiguration(makeConfiguration(w));
            if (!alive) co_return;
            frameSize_ = w;
        }
    } catch (...) {
        if (!alive) co_return;
        qCWarning(lcCapture).noquote()
            << QStringLiteral("Velantrix: resize failed: %1").arg(failureText(std::current_exception()));
    }
    resizing_ = false;
}

void CaptureEngine::setLayerContents(const QImage& image) {
    withoutActions([&] { layer_->setContents(image); });
}

void CaptureEngine::showFrame(const Arrived& frame) {
    // Frames of a stream that was stopped or replaced never reach the picture, nor frames of a
    // content a newer one replaces.
    if (held() || !stream_ || frame.stream != streamNumber_) return;
    if (frame.content < firstShown_) {
        setAside_ = frame;
        return;
    }
    latestFrame_ = frame.image;
    setLayerContents(frame.image);
    shownContent_ = {frame.stream, frame.content};
    countFrame(frame.stream, frame.content);
    if (!gotFrame_) {
        gotFrame_ = true;
        if (onFirstFrame) onFirstFrame();
    }
}

void CaptureEngine::countFrame(quint64 stream, int content) {
    auto& state = *newest_.state_;
    // Frames of the content before it may still come after it was applied.
    if (!state.applied || state.superseded || stream != state.stream || content < state.content) return;
    if (state.framesShown < 2) traceSwitch(++state.framesShown == 1 ? "frame 1" : "frame 2");
    if (state.waiter) std::exchange(state.waiter, {}).resume();
}

void CaptureEngine::streamStopped(quint64 streamNumber, const CaptureError& error) {
    if (!stream_ || streamNumber != streamNumber_) return;
    stream_.reset();
    streamNumber_ = 0;
    shownContent_.reset();
    setAside_.reset();
    filter_.reset();
    latestFrame_ = QImage();
    supersede(newest_.state_);
    // The next stream, whatever it shows, announces its first picture.
    gotFrame_ = false;
    // The listener may still hold the last picture for a transition before it goes.
    if (onStop) onStop(error);
    setLayerContents(QImage());
}

} // namespace vx
