#include "platform/media/FfmpegSoundFileDecoder.h"

#include "platform/media/FfmpegFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

struct SwrFree {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// Decodes one frame of the file at a time and keeps what the reader has not taken yet: no more
// than one frame's worth of sound is held.
class FfmpegSoundStream final : public SoundStream {
public:
    FfmpegSoundStream(const QString& path, PcmFormat format) : file_(path), format_(format) {
        const AVCodec* codec = nullptr;
        index_ = av_find_best_stream(file_.format(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (index_ < 0 || !codec) throw noSound();
        decoder_ = file_.openDecoder(index_, codec);
        AVCodecContext* ctx = decoder_.get();
        if (ctx->sample_rate <= 0 || ctx->ch_layout.nb_channels <= 0) throw noSound();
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
        swr_.reset(raw);
        av_channel_layout_uninit(&outLayout);
        if (made < 0 || swr_init(swr_.get()) < 0)
            throw MediaError(file_.describe(QStringLiteral("has sound in a form Velantrix can't convert")));
        frame_ = makeFrame();
    }

    PcmFormat format() const override { return format_; }

    qint64 read(qint16* out, qint64 frames) override {
        const int channels = format_.channels;
        qint64 done = 0;
        while (done < frames) {
            if (taken_ == held_) {
                if (!decodeMore()) break;
                continue;
            }
            const qint64 n = std::min(frames - done, held_ - taken_);
            std::memcpy(out + done * channels, pending_.data() + taken_ * channels,
                        std::size_t(n * channels) * sizeof(qint16));
            taken_ += n;
            done += n;
        }
        return done;
    }

private:
    MediaError noSound() const { return MediaError(file_.describe(QStringLiteral("has no sound Velantrix can play"))); }

    // Converts the next frame of the file (at its end, what the resampler still holds) into
    // pending_; false once nothing is left.
    bool decodeMore() {
        taken_ = held_ = 0;
        if (flushed_) return false;
        const bool got = file_.nextFrame(decoder_.get(), index_, frame_.get());
        if (!got) flushed_ = true;
        const AVFrame* in = got ? frame_.get() : nullptr;
        const int count = in ? in->nb_samples : 0;
        const int room = swr_get_out_samples(swr_.get(), count);
        if (room > 0) {
            pending_.resize(std::size_t(room) * format_.channels);
            auto* to = reinterpret_cast<uint8_t*>(pending_.data());
            const int converted =
                swr_convert(swr_.get(), &to, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                            count);
            held_ = std::max(0, converted);
        }
        if (got) av_frame_unref(frame_.get());
        return held_ > 0 || !flushed_;
    }

    FfmpegFile file_;
    PcmFormat format_;
    int index_ = -1;
    CodecContext decoder_;
    std::unique_ptr<SwrContext, SwrFree> swr_;
    FramePtr frame_;
    std::vector<qint16> pending_;
    qint64 held_ = 0;  // frames in pending_
    qint64 taken_ = 0; // of them, already read
    bool flushed_ = false;
};

} // namespace

std::unique_ptr<SoundStream> FfmpegSoundFileDecoder::open(const QString& path, PcmFormat format) {
    if (format.sampleRate <= 0 || format.channels <= 0)
        throw MediaError(QStringLiteral("Velantrix asked for sound in a form that doesn't exist."));
    return std::make_unique<FfmpegSoundStream>(path, format);
}

} // namespace vx
