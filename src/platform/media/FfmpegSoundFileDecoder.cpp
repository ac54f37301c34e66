#include "platform/media/FfmpegSoundFileDecoder.h"

#include "platform/media/FfmpegFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>

namespace vx {

namespace {
struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};
} // namespace

std::shared_ptr<const PcmBuffer> FfmpegSoundFileDecoder::decode(const QString& path, PcmFormat format,
                                                                double maxSeconds) {
    FfmpegFile file(path);
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(file.format(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (index < 0 || !codec)
        throw MediaError(file.describe(QStringLiteral("has no sound Velantrix can play")));
    CodecContext decoder = file.openDecoder(index, codec);
    AVCodecContext* ctx = decoder.get();
    if (ctx->sample_rate <= 0 || ctx->ch_layout.nb_channels <= 0)
        throw MediaError(file.describe(QStringLiteral("has no sound Velantrix can play")));
    if (ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        const int n = ctx->ch_layout.nb_channels;
        av_channel_layout_uninit(&ctx->ch_layout);
        av_channel_layout_default(&ctx->ch_layout, n);
    }

    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, format.channels);
    SwrContext* raw = nullptr;
    const int made = swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, format.sampleRate,
                                         &ctx->ch_layout, ctx->sample_fmt, ctx->sample_rate, 0, nullptr);
    std::unique_ptr<SwrContext, SwrFree> swr(raw);
    av_channel_layout_uninit(&outLayout);
    if (made < 0 || swr_init(swr.get()) < 0)
        throw MediaError(file.describe(QStringLiteral("has sound in a form Velantrix can't convert")));

    auto pcm = std::make_shared<PcmBuffer>();
    pcm->format = format;
    const qint64 most = qint64(std::floor(std::max(0.0, maxSeconds) * format.sampleRate));
    if (const int64_t duration = file.format()->duration; duration > 0)
        pcm->samples.reserve(std::size_t(std::min<double>(double(most), double(duration) / AV_TIME_BASE *
                                                                            format.sampleRate * 1.01)) *
                             format.channels);
    bool full = false;
    // Converts `frame` (none: flush the resampler) and appends, stopping at the limit.
    auto append = [&](const AVFrame* frame) {
        const int in = frame ? frame->nb_samples : 0;
        const int room = swr_get_out_samples(swr.get(), in);
        if (room <= 0) return;
        const std::size_t at = pcm->samples.size();
        pcm->samples.resize(at + std::size_t(room) * format.channels);
        auto* out = reinterpret_cast<uint8_t*>(pcm->samples.data() + at);
        const int got = swr_convert(swr.get(), &out, room,
                                    frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
        pcm->samples.resize(at + std::size_t(std::max(0, got)) * format.channels);
        if (pcm->frames() >= most) {
            pcm->samples.resize(std::size_t(most) * format.channels);
            full = true;
        }
    };
    FramePtr frame = makeFrame();
    while (!full && file.nextFrame(ctx, index, frame.get())) {
        append(frame.get());
        av_frame_unref(frame.get());
    }
    if (!full) append(nullptr);
    pcm->truncated = full;
    if (pcm->frames() == 0)
        throw MediaError(file.describe(QStringLiteral("has no sound Velantrix can play")));
    pcm->samples.shrink_to_fit();
    return pcm;
}

} // namespace vx
