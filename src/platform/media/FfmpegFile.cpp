#include "platform/media/FfmpegFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <QFile>
#include <QFileInfo>

namespace vx {

void CodecContextFree::operator()(AVCodecContext* c) const {
    avcodec_free_context(&c);
}

void FrameFree::operator()(AVFrame* f) const {
    av_frame_free(&f);
}

FramePtr makeFrame() {
    return FramePtr(av_frame_alloc());
}

FfmpegFile::FfmpegFile(const QString& path) : name_(QFileInfo(path).fileName()) {
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const QByteArray url = "file:" + QFile::encodeName(QFileInfo(path).absoluteFilePath());
    const int opened = avformat_open_input(&format_, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        format_ = nullptr;
        throw MediaError(describe(QStringLiteral("couldn't be opened")));
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) {
        avformat_close_input(&format_);
        throw MediaError(describe(QStringLiteral("couldn't be read")));
    }
    packet_ = av_packet_alloc();
}

FfmpegFile::~FfmpegFile() {
    av_packet_free(&packet_);
    if (format_) avformat_close_input(&format_);
}

QString FfmpegFile::describe(const QString& what) const {
    return QStringLiteral("The file “%1” %2.").arg(name_, what);
}

CodecContext FfmpegFile::openDecoder(int index, const AVCodec* codec, int threads) const {
    CodecContext ctx(avcodec_alloc_context3(codec));
    if (ctx) ctx->thread_count = threads;
    if (!ctx || avcodec_parameters_to_context(ctx.get(), format_->streams[index]->codecpar) < 0 ||
        avcodec_open2(ctx.get(), codec, nullptr) < 0)
        throw MediaError(describe(QStringLiteral("uses a format Velantrix can't decode")));
    return ctx;
}

bool FfmpegFile::nextFrame(AVCodecContext* decoder, int index, AVFrame* frame) {
    for (;;) {
        const int received = avcodec_receive_frame(decoder, frame);
        if (received == 0) return true;
        if (received == AVERROR_EOF) return false;
        if (held_) {
            if (avcodec_send_packet(decoder, packet_) == AVERROR(EAGAIN)) continue;
            held_ = false;
            av_packet_unref(packet_);
            continue;
        }
        if (draining_) return false;
        if (av_read_frame(format_, packet_) < 0) {
            draining_ = true;
            avcodec_send_packet(decoder, nullptr);
            continue;
        }
        if (packet_->stream_index != index) {
            av_packet_unref(packet_);
            continue;
        }
        held_ = true;
    }
}

bool FfmpegFile::rewind(AVCodecContext* decoder, int index) {
    if (held_) av_packet_unref(packet_);
    held_ = draining_ = false;
    const AVStream* stream = format_->streams[index];
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    if (av_seek_frame(format_, index, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        avformat_seek_file(format_, -1, INT64_MIN, 0, 0, 0) < 0)
        return false;
    avcodec_flush_buffers(decoder);
    return true;
}

} // namespace vx
