#include "platform/media/VideoFileReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <QTransform>
#include <cmath>

namespace vx {

namespace {
// Clockwise quarter turns that put a picture upright, from the stream's display matrix.
int uprightRotation(const AVStream* stream) {
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix) return 0;
    const double theta = -av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(theta)) return 0;
    const int quarter = int(std::lround(theta / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}
} // namespace

VideoFileReader::VideoFileReader(const QString& path, QSize maxSize) : file_(path), frame_(makeFrame()) {
    const AVCodec* codec = nullptr;
    index_ = av_find_best_stream(file_.format(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    const QString noVideo = file_.describe(QStringLiteral("has no video Velantrix can play"));
    if (index_ < 0 || !codec) throw MediaError(noVideo);
    const AVStream* stream = file_.format()->streams[index_];
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) throw MediaError(noVideo); // cover art only
    decoder_ = file_.openDecoder(index_, codec, 2);
    if (decoder_->width <= 0 || decoder_->height <= 0) throw MediaError(noVideo);

    timeBase_ = av_q2d(stream->time_base);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0) frameStep_ = 1.0 / av_q2d(rate);
    rotation_ = uprightRotation(stream);

    const QSize stored(decoder_->width, decoder_->height);
    const QSize upright = rotation_ % 180 ? stored.transposed() : stored;
    size_ = upright.width() <= maxSize.width() && upright.height() <= maxSize.height()
                ? upright
                : upright.scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    scaled_ = rotation_ % 180 ? size_.transposed() : size_;
}

VideoFileReader::~VideoFileReader() {
    sws_freeContext(sws_);
}

bool VideoFileReader::decodeOne(double& pts) {
    if (!file_.nextFrame(decoder_.get(), index_, frame_.get())) return false;
    int64_t ts = frame_->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = frame_->pts;
    pts = ts == AV_NOPTS_VALUE ? lastPts_ + frameStep_ : double(ts) * timeBase_;
    return true;
}

bool VideoFileReader::next(QImage& into, double& at) {
    double pts = 0;
    if (!decodeOne(pts)) {
        if (framesThisPass_ == 0 || !firstPts_ || !file_.rewind(decoder_.get(), index_)) return false;
        // The next pass follows the last picture one frame later.
        passLength_ = lastPts_ - *firstPts_ + frameStep_;
        offset_ += passLength_;
        framesThisPass_ = 0;
        if (!decodeOne(pts)) return false;
    }
    if (!firstPts_) firstPts_ = pts;
    lastPts_ = pts;
    ++framesThisPass_;
    at = offset_ + (pts - *firstPts_);
    convert(into);
    av_frame_unref(frame_.get());
    return true;
}

void VideoFileReader::convert(QImage& into) {
    sws_ = sws_getCachedContext(sws_, frame_->width, frame_->height, AVPixelFormat(frame_->format),
                                scaled_.width(), scaled_.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                nullptr, nullptr);
    QImage scratch;
    QImage& target = rotation_ ? scratch : into;
    // Pixels nobody else holds are written in place; otherwise a new picture is made.
    if (!target.isDetached() || target.size() != scaled_ || target.format() != QImage::Format_RGB32)
        target = QImage(scaled_, QImage::Format_RGB32);
    uint8_t* planes[4] = {target.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(target.bytesPerLine()), 0, 0, 0};
    if (!sws_ || target.isNull()) {
        target.fill(Qt::black);
    } else {
        sws_scale(sws_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    }
    if (rotation_) into = scratch.transformed(QTransform().rotate(rotation_));
}

} // namespace vx
