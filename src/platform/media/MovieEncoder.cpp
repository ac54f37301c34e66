#include "platform/media/MovieEncoder.h"
#include "platform/media/MovieFile.h"
#include "platform/SoundTimeline.h"

#include <algorithm>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace vx {

namespace {
// Pictures waiting for the encoder thread. Each is a whole stage picture kept alive: one waits while
// the last is encoded, and a stage that runs ahead loses pictures rather than filling memory.
constexpr int kPictureDepth = 1;
constexpr double kSoundDepth = 2.0; // seconds waiting per track
// Sound that ended this long before a waiting picture is encoded first: well within the depth.
constexpr double kSoundBehind = 0.5;
constexpr AVRational kPictureTime{1, 90000};
// Fragments are cut at least this often, so a crash loses little.
constexpr const char* kFragmentMicroseconds = "1000000";
// The cheapest preset: the stage is composed and recorded on the same machine, often with two
// cores, and the bit rate (4 bits per pixel) is generous for a screen share.
constexpr const char* kDefaultPreset = "ultrafast";
// x264's default, a frame thread for each half core, keeps whole pictures per thread and grows with
// the machine (80 MB more at 1080p on six cores). Two threads sharing each picture in slices keep
// the cheapest preset well ahead of the stage's rate for the memory of one.
constexpr int kEncoderThreads = 2;

AVPixelFormat pixelFormat(QImage::Format f) {
    switch (f) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return AV_PIX_FMT_BGRA; // the bytes of 0xAARRGGBB on a little-endian machine
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return AV_PIX_FMT_RGBA;
    default:
        return AV_PIX_FMT_NONE;
    }
}
} // namespace

// Everything below runs on the encoder thread only.
struct MovieEncoder::Encoding {
    struct Track {
        std::unique_ptr<SoundEncoder> encoder;
        AVStream* stream = nullptr;
        SoundPlacement placement{kSoundRate};
        bool begun = false;
    };
    MovieOutput output;
    MovieFormat format;
    CodecContext picture;
    AVStream* pictureStream = nullptr;
    std::vector<Track> tracks;
    SwsContext* scaler = nullptr;
    QSize scalerFrom;
    AVPixelFormat scalerFormat = AV_PIX_FMT_NONE;
    QRect fit;
    Frame yuv;
    Packet held; // the newest picture packet, written once the next one tells its length
    bool holding = false;
    double start = 0;
    bool started = false;
    int64_t lastPts = -1;

    Encoding(const QString& path, const MovieFormat& f) : output(path), format(f) {}
    ~Encoding() { sws_freeContext(scaler); }

    void open();
    bool addPicture(const QImage& frame, double at);
    bool addSound(int track, const AudioChunk& chunk);
    bool end(double at);
    bool writePicture(AVPacket* p);
    bool convert(const QImage& frame);
};

void MovieEncoder::Encoding::open() {
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    picture = CodecContext(h264 ? avcodec_alloc_context3(h264) : nullptr);
    if (!picture.get()) throw MovieError(QStringLiteral("there's no H.264 encoder"));
    picture->width = format.size.width();
    picture->height = format.size.height();
    picture->pix_fmt = AV_PIX_FMT_YUV420P;
    picture->time_base = kPictureTime;
    picture->framerate = {std::max(1, format.frameRate), 1};
    picture->bit_rate = format.bitRate;
    picture->gop_size = 2 * std::max(1, format.frameRate);
    picture->max_b_frames = 0; // frames leave in the order they came, so the last one's length is known
    picture->color_primaries = AVCOL_PRI_BT709;
    picture->color_trc = AVCOL_TRC_BT709;
    picture->colorspace = AVCOL_SPC_BT709;
    picture->color_range = AVCOL_RANGE_MPEG;
    picture->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    picture->thread_count = kEncoderThreads;
    picture->thread_type = FF_THREAD_SLICE;
    const QByteArray preset =
        (format.encoderPreset.isEmpty() ? QString(kDefaultPreset) : format.encoderPreset).toUtf8();
    av_opt_set(picture->priv_data, "preset", preset.constData(), 0);
    int rc = avcodec_open2(picture.get(), h264, nullptr);
    if (rc < 0) throw MovieError(QStringLiteral("the H.264 encoder didn't start (%1)").arg(avError(rc)));
    pictureStream = output.addStream(picture.get());
    for (int i = 0; i < format.soundTracks; ++i) {
        Track t;
        t.encoder = std::make_unique<SoundEncoder>(openSoundEncoder(true));
        t.stream = output.addStream(t.encoder->codec());
        tracks.push_back(std::move(t));
    }
    // Each fragment reaches the file as soon as the muxer has it: a crash then loses only the
    // fragment being gathered.
    output.context()->flags |= AVFMT_FLAG_FLUSH_PACKETS;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", kFragmentMicroseconds, 0);
    try {
        output.writeHeader(&options);
    } catch (...) {
        av_dict_free(&options);
        throw;
    }
    av_dict_free(&options);
    yuv.p->format = AV_PIX_FMT_YUV420P;
    yuv.p->width = picture->width;
    yuv.p->height = picture->height;
    if (av_frame_get_buffer(yuv.p, 0) < 0) throw MovieError(QStringLiteral("out of memory"));
}

bool MovieEncoder::Encoding::convert(const QImage& source) {
    QImage image = source;
    AVPixelFormat from = pixelFormat(image.format());
    if (from == AV_PIX_FMT_NONE) {
        image = image.convertToFormat(QImage::Format_RGB32);
        from = AV_PIX_FMT_BGRA;
    }
    if (!scaler || scalerFrom != image.size() || scalerFormat != from) {
        // Scaled to fit, aspect kept, centred on black; even offsets keep the chroma aligned.
        const QSize movie = format.size;
        QSize fitted = image.size().scaled(movie, Qt::KeepAspectRatio);
        fitted = QSize(std::max(2, fitted.width() & ~1), std::max(2, fitted.height() & ~1));
        fit = QRect(QPoint(((movie.width() - fitted.width()) / 2) & ~1,
                           ((movie.height() - fitted.height()) / 2) & ~1),
                    fitted);
        sws_freeContext(scaler);
        scaler = sws_getContext(image.width(), image.height(), from, fit.width(), fit.height(),
                                AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(scaler, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
        scalerFrom = image.size();
        scalerFormat = from;
        if (av_frame_make_writable(yuv.p) < 0) return false;
        // Black bars around a picture of another shape.
        for (int y = 0; y < yuv.p->height; ++y)
            memset(yuv.p->data[0] + y * yuv.p->linesize[0], 16, yuv.p->width);
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < yuv.p->height / 2; ++y)
                memset(yuv.p->data[plane] + y * yuv.p->linesize[plane], 128, yuv.p->width / 2);
    }
    if (av_frame_make_writable(yuv.p) < 0) return false;
    uint8_t* planes[3];
    for (int plane = 0; plane < 3; ++plane) {
        const int shift = plane == 0 ? 0 : 1;
        planes[plane] = yuv.p->data[plane] + (fit.y() >> shift) * yuv.p->linesize[plane] + (fit.x() >> shift);
    }
    const uint8_t* src[1] = {image.constBits()};
    const int srcStride[1] = {int(image.bytesPerLine())};
    sws_scale(scaler, src, srcStride, 0, image.height(), planes, yuv.p->linesize);
    return true;
}

bool MovieEncoder::Encoding::writePicture(AVPacket* p) {
    if (holding) {
        // A packet that could not be written is gone (the write frees it) and is held no longer.
        holding = false;
        held.p->duration = p->pts - held.p->pts;
        if (!output.write(held.p, kPictureTime, pictureStream, false)) return false;
    }
    av_packet_move_ref(held.p, p);
    holding = true;
    return true;
}

bool MovieEncoder::Encoding::addPicture(const QImage& frame, double at) {
    if (!started || frame.isNull()) return true;
    int64_t pts = std::llround((at - start) * kPictureTime.den);
    if (pts < 0) return true;
    pts = std::max(pts, lastPts + 1);
    lastPts = pts;
    if (!convert(frame)) return true; // a frame that can't be converted is skipped
    yuv.p->pts = pts;
    if (avcodec_send_frame(picture.get(), yuv.p) < 0) return false;
    Packet packet;
    for (;;) {
        const int rc = avcodec_receive_packet(picture.get(), packet.p);
        if (rc == AVERROR(EAGAIN)) return true;
        if (rc < 0 || !writePicture(packet.p)) return false;
    }
}

bool MovieEncoder::Encoding::addSound(int index, const AudioChunk& chunk) {
    if (!started || index < 0 || index >= int(tracks.size()) || chunk.sampleRate != kSoundRate ||
        chunk.channels < 1)
        return true;
    Track& t = tracks[std::size_t(index)];
    qint64 frames = chunk.frames();
    std::vector<float> stereo(std::size_t(frames) * kSoundChannels);
    for (qint64 f = 0; f < frames; ++f) {
        const float* in = chunk.samples.data() + f * chunk.channels;
        stereo[std::size_t(f) * 2] = in[0];
        stereo[std::size_t(f) * 2 + 1] = in[chunk.channels > 1 ? 1 : 0];
    }
    qint64 position = t.placement.place(chunk.at - start, frames);
    const qint64 written = t.begun ? t.encoder->framesIn() : 0;
    auto out = [&](AVPacket* p) { return output.write(p, t.encoder->codec()->time_base, t.stream, false); };
    if (position > written) { // silence before the first sound and across gaps
        const std::vector<float> silence(std::size_t(position - written) * kSoundChannels, 0.0f);
        if (!t.encoder->encode(silence.data(), position - written, out)) return false;
    }
    t.begun = true;
    const qint64 skip = std::clamp<qint64>(written - position, 0, frames);
    return t.encoder->encode(stereo.data() + skip * kSoundChannels, frames - skip, out);
}

bool MovieEncoder::Encoding::end(double at) {
    bool ok = true;
    const qint64 endFrame = std::llround((at - start) * kSoundRate);
    for (Track& t : tracks) {
        if (!t.begun) continue; // a track that never heard anything stays empty
        auto out = [&](AVPacket* p) {
            return output.write(p, t.encoder->codec()->time_base, t.stream, false);
        };
        const qint64 missing = endFrame - t.encoder->framesIn();
        if (missing > 0) {
            const std::vector<float> silence(std::size_t(missing) * kSoundChannels, 0.0f);
            ok = t.encoder->encode(silence.data(), missing, out) && ok;
        }
        ok = t.encoder->flush(out) && ok;
    }
    if (avcodec_send_frame(picture.get(), nullptr) >= 0) {
        Packet packet;
        while (avcodec_receive_packet(picture.get(), packet.p) >= 0)
            ok = writePicture(packet.p) && ok;
    }
    if (holding) { // the last frame lasts until the end
        const int64_t endPts = std::llround((at - start) * kPictureTime.den);
        held.p->duration = std::max<int64_t>(1, endPts - held.p->pts);
        ok = output.write(held.p, kPictureTime, pictureStream, false) && ok;
        holding = false;
    }
    return output.writeTrailer() && ok;
}

// --- the queue in front of the encoder thread -------------------------------------------------------

MovieEncoder::MovieEncoder(const QString& path, const MovieFormat& format)
    : path_(path), soundSeconds_(std::size_t(std::max(0, format.soundTracks)), 0.0) {
    if (format.size.width() < 2 || format.size.height() < 2 || format.size.width() % 2 ||
        format.size.height() % 2)
        throw MovieError(QStringLiteral("the picture size %1×%2 can't be recorded")
                             .arg(format.size.width())
                             .arg(format.size.height()));
    encoding_ = std::make_unique<Encoding>(path, format);
    try {
        encoding_->open();
    } catch (...) {
        encoding_->output.remove();
        throw;
    }
    thread_ = std::thread([this] { run(); });
    pthread_setname_np(thread_.native_handle(), "velantrix.movie");
}

MovieEncoder::~MovieEncoder() {
    {
        std::lock_guard lock(mutex_);
        if (!ended_) jobs_.push_back({Job::Kind::finish, -1});
        ended_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

MovieWriter::Status MovieEncoder::status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

QString MovieEncoder::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

bool MovieEncoder::pictureReady() const {
    std::lock_guard lock(mutex_);
    return status_ == Status::writing && pictures_ < kPictureDepth;
}

bool MovieEncoder::soundReady(int track) const {
    std::lock_guard lock(mutex_);
    return status_ == Status::writing && track >= 0 && track < int(soundSeconds_.size()) &&
           soundSeconds_[std::size_t(track)] < kSoundDepth;
}

void MovieEncoder::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (ended_ || status_ != Status::writing) return;
        if (job.kind == Job::Kind::picture) ++pictures_;
        if (job.kind == Job::Kind::sound) soundSeconds_[std::size_t(job.track)] += job.chunk.seconds();
        if (job.kind == Job::Kind::finish || job.kind == Job::Kind::cancel) ended_ = true;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_all();
}

void MovieEncoder::startSession(double at) {
    post({Job::Kind::start, at});
}

void MovieEncoder::appendPicture(const QImage& frame, double at) {
    post({Job::Kind::picture, at, frame});
}

void MovieEncoder::appendSound(int track, const AudioChunk& chunk) {
    if (track < 0 || track >= int(soundSeconds_.size())) return;
    post({Job::Kind::sound, 0, {}, track, chunk});
}

bool MovieEncoder::finish(double at) {
    {
        std::lock_guard lock(mutex_);
        if (!ended_) {
            jobs_.push_back({Job::Kind::finish, at});
            ended_ = true;
        }
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !encoding_; });
    return status_ == Status::completed;
}

void MovieEncoder::cancel() {
    {
        std::lock_guard lock(mutex_);
        jobs_.clear();
        pictures_ = 0;
        jobs_.push_back({Job::Kind::cancel});
        ended_ = true;
    }
    wake_.notify_all();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !encoding_; });
}

void MovieEncoder::fail(const QString& reason) {
    std::lock_guard lock(mutex_);
    if (status_ != Status::writing) return;
    status_ = Status::failed;
    error_ = QStringLiteral("the movie couldn't be written (%1)").arg(reason);
}

std::deque<MovieEncoder::Job>::iterator MovieEncoder::nextJob(std::deque<Job>& jobs) {
    // A sound server may hand over seconds of sound at once, whose encoding outlasts a frame: a
    // picture waiting behind it would keep the next one out. The tracks are independent, so the
    // picture goes first; everything else keeps its order. Not ahead of sound that ended well before
    // it, though: an encoder that can't keep up with the pictures would never come to the sound,
    // which would be lost, where pictures are only thinned.
    const auto first =
        std::find_if(jobs.begin(), jobs.end(), [](const Job& j) { return j.kind != Job::Kind::sound; });
    if (first == jobs.end() || first->kind != Job::Kind::picture || first == jobs.begin())
        return jobs.begin();
    const AudioChunk& oldest = jobs.front().chunk;
    return oldest.at + oldest.seconds() < first->at - kSoundBehind ? jobs.begin() : first;
}

void MovieEncoder::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return !jobs_.empty(); });
            const auto next = nextJob(jobs_);
            job = std::move(*next);
            jobs_.erase(next);
            if (job.kind == Job::Kind::picture) --pictures_;
            if (job.kind == Job::Kind::sound) soundSeconds_[std::size_t(job.track)] -= job.chunk.seconds();
        }
        Encoding& e = *encoding_;
        const bool failed = status() == Status::failed;
        auto reason = [&e] {
            return e.output.error().isEmpty() ? QStringLiteral("the encoder stopped") : e.output.error();
        };
        switch (job.kind) {
        case Job::Kind::start:
            e.start = job.at;
            e.started = true;
            break;
        case Job::Kind::picture:
            if (!failed && !e.addPicture(job.frame, job.at)) fail(reason());
            break;
        case Job::Kind::sound:
            if (!failed && !e.addSound(job.track, job.chunk)) fail(reason());
            break;
        case Job::Kind::finish:
        case Job::Kind::cancel: {
            // What the writer got so far is written out even after a failure: the fragments
            // already on disk stay readable whatever the trailer does.
            bool completed = false;
            if (job.kind == Job::Kind::finish && !e.started) fail(QStringLiteral("nothing was recorded"));
            if (job.kind == Job::Kind::finish && e.started) {
                const double last = e.start + double(std::max<int64_t>(0, e.lastPts)) / kPictureTime.den;
                completed = e.end(job.at < 0 ? last : job.at);
                if (!completed) {
                    fail(reason());
                    // A write that failed part way (a full disk) leaves the last fragment torn,
                    // and players stop there with an error: keep whole fragments only.
                    cutToWholeFragments(e.output.descriptor());
                }
            }
            if (job.kind == Job::Kind::cancel) e.output.remove();
            std::lock_guard lock(mutex_);
            if (job.kind == Job::Kind::cancel)
                status_ = Status::cancelled;
            else if (status_ == Status::writing)
                status_ = completed ? Status::completed : Status::failed;
            encoding_.reset();
            done_.notify_all();
            return;
        }
        }
    }
}

} // namespace vx
