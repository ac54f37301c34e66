#include "platform/media/MovieFinisher.h"
#include "platform/media/ChapterTrack.h"
#include "platform/media/MovieFile.h"
#include "platform/SoundTimeline.h"

namespace vx {

namespace {
constexpr AVRational kSoundTime{1, kSoundRate};
// One sound track may run this far ahead of another while they are mixed.
constexpr qint64 kMixSpan = 60 * qint64(kSoundRate);

class InputMovie {
public:
    explicit InputMovie(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        int rc = avformat_open_input(&context_, name.constData(), nullptr, nullptr);
        if (rc >= 0) rc = avformat_find_stream_info(context_, nullptr);
        if (rc < 0) {
            avformat_close_input(&context_);
            throw MovieError(QStringLiteral("the movie couldn't be read (%1)").arg(avError(rc)));
        }
    }
    ~InputMovie() { avformat_close_input(&context_); }
    InputMovie(const InputMovie&) = delete;
    InputMovie& operator=(const InputMovie&) = delete;

    AVFormatContext* context() const { return context_; }
    AVStream* stream(int i) const { return context_->streams[i]; }
    int streams() const { return int(context_->nb_streams); }
    int firstPicture() const { return av_find_best_stream(context_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0); }
    bool isSound(int i) const { return stream(i)->codecpar->codec_type == AVMEDIA_TYPE_AUDIO; }
    // The next packet; false at the end. A movie cut short by a crash ends where it is cut;
    // other read errors throw.
    bool read(AVPacket* packet) {
        const int rc = av_read_frame(context_, packet);
        if (rc >= 0) return true;
        if (rc != AVERROR_EOF && rc != AVERROR_INVALIDDATA)
            throw MovieError(QStringLiteral("the movie couldn't be read (%1)").arg(avError(rc)));
        return false;
    }

private:
    AVFormatContext* context_ = nullptr;
};

struct Scan {
    std::vector<qint64> packets;
    double duration = 0;
};

Scan scan(InputMovie& in) {
    Scan s;
    s.packets.assign(std::size_t(in.streams()), 0);
    Packet p;
    while (in.read(p.p)) {
        const AVStream* st = in.stream(p.p->stream_index);
        const AVMediaType type = st->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO || type == AVMEDIA_TYPE_AUDIO) {
            ++s.packets[std::size_t(p.p->stream_index)];
            if (p.p->pts != AV_NOPTS_VALUE)
                s.duration = std::max(s.duration, double(p.p->pts + p.p->duration) * av_q2d(st->time_base));
        }
        av_packet_unref(p.p);
    }
    return s;
}

// Sound tracks decoded and summed on one timeline, handed to the encoder as far as every track
// that is still going has come.
class SoundMix {
public:
    SoundMix(InputMovie& in, const std::vector<int>& tracks) : timeline_(kSoundChannels, 0, kMixSpan) {
        for (int index : tracks) {
            const AVStream* st = in.stream(index);
            const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
            CodecContext c(codec ? avcodec_alloc_context3(codec) : nullptr);
            if (!c.get() || avcodec_parameters_to_context(c.get(), st->codecpar) < 0)
                throw MovieError(QStringLiteral("a sound track can't be decoded"));
            c->pkt_timebase = st->time_base;
            if (avcodec_open2(c.get(), codec, nullptr) < 0)
                throw MovieError(QStringLiteral("a sound track can't be decoded"));
            inputs_.push_back({index, std::move(c)});
        }
    }

    bool takes(int streamIndex) const { return input(streamIndex) != nullptr; }

    // Decodes a packet of a mixed track (null: the end of every track) and encodes what is ready.
    void add(int streamIndex, AVPacket* packet, SoundEncoder& encoder,
             const std::function<bool(AVPacket*)>& out) {
        if (packet) {
            decode(*input(streamIndex), packet);
        } else {
            for (Input& i : inputs_) {
                decode(i, nullptr);
                i.done = true;
            }
        }
        qint64 ready = std::numeric_limits<qint64>::max();
        bool going = false;
        for (const Input& i : inputs_)
            if (!i.done) {
                ready = std::min(ready, i.end);
                going = true;
            }
        if (!going) ready = timeline_.end();
        if (ready <= timeline_.start()) return;
        const std::vector<float> mixed = timeline_.take(ready);
        if (!encoder.encode(mixed.data(), qint64(mixed.size()) / kSoundChannels, out))
            throw MovieError(QStringLiteral("the sound couldn't be encoded"));
    }

private:
    struct Input {
        int stream;
        CodecContext codec;
        qint64 end = 0;
        bool done = false;
    };
    Input* input(int streamIndex) const {
        for (const Input& i : inputs_)
            if (i.stream == streamIndex) return const_cast<Input*>(&i);
        return nullptr;
    }

    void decode(Input& in, AVPacket* packet) {
        if (avcodec_send_packet(in.codec.get(), packet) < 0 && packet) return; // a broken packet is skipped
        Frame f;
        while (avcodec_receive_frame(in.codec.get(), f.p) >= 0) {
            place(in, f.p);
            av_frame_unref(f.p);
        }
    }

    void place(Input& in, const AVFrame* f) {
        if (f->sample_rate != kSoundRate) throw MovieError(QStringLiteral("a sound track isn't at 48 kHz"));
        const int channels = f->ch_layout.nb_channels;
        const bool planar = f->format == AV_SAMPLE_FMT_FLTP;
        if ((!planar && f->format != AV_SAMPLE_FMT_FLT) || channels < 1)
            throw MovieError(QStringLiteral("a sound track has a format that can't be mixed"));
        std::vector<float> stereo(std::size_t(f->nb_samples) * kSoundChannels);
        for (int s = 0; s < f->nb_samples; ++s)
            for (int c = 0; c < kSoundChannels; ++c) {
                const int from = std::min(c, channels - 1);
                stereo[std::size_t(s) * 2 + std::size_t(c)] =
                    planar ? reinterpret_cast<const float*>(f->extended_data[from])[s]
                           : reinterpret_cast<const float*>(f->extended_data[0])[s * channels + from];
            }
        const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        const qint64 at =
            pts == AV_NOPTS_VALUE ? in.end : av_rescale_q(pts, in.codec->pkt_timebase, kSoundTime);
        timeline_.add(at, stereo.data(), f->nb_samples);
        in.end = std::max(in.end, at + f->nb_samples);
    }

    std::vector<Input> inputs_;
    SoundTimeline timeline_;
};

void writeFinished(InputMovie& in, const Scan& scan, MovieOutput& output,
                   const std::vector<MovieChapter>& chapters) {
    const int pictureIndex = in.firstPicture();
    if (pictureIndex < 0 || scan.packets[std::size_t(pictureIndex)] == 0)
        throw MovieError(QStringLiteral("the movie has no picture"));
    std::vector<int> filled;
    for (int i = 0; i < in.streams(); ++i)
        if (in.isSound(i) && scan.packets[std::size_t(i)] > 0) filled.push_back(i);

    std::vector<AVStream*> copies(std::size_t(in.streams()), nullptr);
    copies[std::size_t(pictureIndex)] = output.addCopy(in.stream(pictureIndex));
    if (filled.size() == 1) copies[std::size_t(filled[0])] = output.addCopy(in.stream(filled[0]));
    std::unique_ptr<SoundMix> mix;
    std::unique_ptr<SoundEncoder> encoder;
    AVStream* mixed = nullptr;
    if (filled.size() > 1) {
        mix = std::make_unique<SoundMix>(in, filled);
        encoder = std::make_unique<SoundEncoder>(openSoundEncoder(true));
        mixed = output.addStream(encoder->codec());
    }
    output.writeHeader(nullptr);

    auto writeMixed = [&](AVPacket* p) { return output.write(p, encoder->codec()->time_base, mixed, true); };
    auto failed = [&output] {
        return MovieError(QStringLiteral("the movie couldn't be written (%1)").arg(output.error()));
    };
    Packet p;
    while (in.read(p.p)) {
        const int index = p.p->stream_index;
        if (AVStream* to = copies[std::size_t(index)]) {
            if (!output.write(p.p, in.stream(index)->time_base, to, true)) throw failed();
        } else if (mix && mix->takes(index)) {
            mix->add(index, p.p, *encoder, writeMixed);
        }
        av_packet_unref(p.p);
    }
    if (mix) {
        mix->add(-1, nullptr, *encoder, writeMixed);
        if (!encoder->flush(writeMixed)) throw MovieError(QStringLiteral("the sound couldn't be encoded"));
    }
    if (!output.writeTrailer()) throw failed();
    addChapterTrack(output.descriptor(), chapters);
}
} // namespace

std::optional<MovieSummary> MovieFinisher::inspect(const QString& path) {
    try {
        InputMovie in(path);
        const Scan s = scan(in);
        MovieSummary summary;
        for (int i = 0; i < in.streams(); ++i) {
            if (!in.isSound(i)) continue;
            ++summary.soundTracks;
            if (s.packets[std::size_t(i)] > 0) ++summary.filledSoundTracks;
        }
        const int picture = in.firstPicture();
        summary.picture = picture >= 0 && s.packets[std::size_t(picture)] > 0;
        summary.duration = s.duration;
        return summary;
    } catch (const MovieError&) {
        return std::nullopt;
    }
}

void MovieFinisher::rewrite(const QString& input, const QString& output,
                            const std::vector<MovieChapter>& chapters) {
    Scan s;
    {
        InputMovie in(input);
        s = scan(in);
    }
    InputMovie in(input);
    MovieOutput out(output);
    try {
        writeFinished(in, s, out, chapters);
    } catch (...) {
        out.remove();
        throw;
    }
}

} // namespace vx
