#include "stage/StagePreview.h"
#include "base/LogCategories.h"

#include "base/Clock.h"
#include "base/TraceLog.h"
#include "stage/layers/LayerPainting.h"
#include "stage/layers/ShrinkPicture.h"
#include "stage/layers/Transaction.h"

#include <cmath>

namespace vx {

struct StagePreview::Stream {
    quint64 number = 0;
    PreviewConfiguration configuration;
    std::unique_ptr<Timer> timer;
    qint64 lastPicture = 0; // cache key of the last picture sent for scaling
    int inFlight = 0;
};

StagePreview::StagePreview(Layer::Ptr layer_, std::shared_ptr<Clock> clock,
                           std::unique_ptr<SerialQueue> queue)
    : layer(std::move(layer_)), clock_(std::move(clock)), queue_(std::move(queue)) {}

StagePreview::~StagePreview() = default;

const PreviewConfiguration* StagePreview::configuration() const {
    return stream_ ? &stream_->configuration : nullptr;
}

quint64 StagePreview::streamNumber() const {
    return stream_ ? stream_->number : 0;
}

PreviewConfiguration StagePreview::makeConfiguration(QSizeF contentSize) {
    const double height =
        contentSize.width() > 0 ? 800.0 * contentSize.height() / contentSize.width() : 450.0;
    PreviewConfiguration c;
    c.size = QSize(800, int(std::round(height / 2)) * 2);
    return c;
}

QCoro::Task<> StagePreview::startPreview(PreviewTarget target) {
    if (stream_) co_return;
    target_ = std::move(target);
    if (!target_.window) co_return;
    if (!target_.picture) {
        fail(QStringLiteral("The stage window has no picture to copy."));
        co_return;
    }
    auto stream = std::make_unique<Stream>();
    stream->number = nextNumber_++;
    stream->configuration = makeConfiguration(QSizeF(target_.window->size()));
    stream->timer = std::make_unique<Timer>(clock_);
    stream_ = std::move(stream);
    stream_->timer->start(stream_->configuration.minimumFrameInterval, true, [this] { sample(); });
    sample();
}

QCoro::Task<> StagePreview::stopPreview() {
    // The layer keeps the last picture.
    stream_.reset();
    co_return;
}

void StagePreview::reconfigure() {
    if (!stream_ || !target_.window) return;
    stream_->configuration = makeConfiguration(QSizeF(target_.window->size()));
    stream_->lastPicture = 0; // the picture on stage now, at the new size
}

void StagePreview::sample() {
    if (!stream_) return;
    if (!target_.window) {
        streamStopped(stream_->number);
        return;
    }
    Stream& stream = *stream_;
    // A slow queue skips pictures rather than piling them up.
    if (stream.inFlight >= stream.configuration.queueDepth) return;
    const QImage picture = target_.picture();
    if (picture.isNull() || picture.cacheKey() == stream.lastPicture) return;
    stream.lastPicture = picture.cacheKey();
    ++stream.inFlight;
    const quint64 number = stream.number;
    const PreviewConfiguration c = stream.configuration;
    const QSize shownPixels = layer->shownPixels();
    const auto alive = lifetime_.token();
    queue_->post([this, alive, number, picture, c, shownPixels] {
        const QImage scaled =
            shrinkPicture(picture, picture.size().scaled(c.size, Qt::KeepAspectRatio)).convertToFormat(c.format);
        // The view's copy is made here too, while the picture is still in this thread's cache.
        const QSize shown = aspectFitPixels(scaled.size(), shownPixels).size();
        const QImage copy = !shown.isEmpty() && shown.width() < scaled.width() && shown.height() <= scaled.height()
                                ? shrinkPicture(scaled, shown)
                                : QImage();
        onMain([this, alive, number, scaled, copy] {
            if (alive) show(number, scaled, copy);
        });
    });
}

void StagePreview::show(quint64 number, const QImage& image, const QImage& shownCopy) {
    // Pictures of a stream that was stopped or replaced are dropped.
    if (!stream_ || stream_->number != number) return;
    --stream_->inFlight;
    if (image.isNull()) return;
    withoutActions([&] { layer->setContents(image, shownCopy); });
}

void StagePreview::streamStopped(quint64 number) {
    if (!stream_ || stream_->number != number) return;
    stream_.reset();
    withoutActions([&] { layer->setContents(QImage()); });
    if (onStop) onStop();
}

void StagePreview::fail(const QString& description) {
    qCWarning(lcStage).noquote() << QStringLiteral("Velantrix: preview failed: %1").arg(description);
    withoutActions([&] { layer->setContents(QImage()); });
}

} // namespace vx
