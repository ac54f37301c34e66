#include "platform/media/MovieFile.h"

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

QString avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

namespace {
constexpr int kIoBuffer = 256 * 1024;

quint64 bigEndian(const unsigned char* p, int bytes) {
    quint64 v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | p[i];
    return v;
}

int writeAll(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, std::size_t(size - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return AVERROR(errno);
        }
        done += int(n);
    }
    return size;
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence == AVSEEK_SIZE) {
        struct stat st;
        return fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

} // namespace

std::optional<TopBox> topBoxAt(int fd, qint64 at, qint64 fileSize) {
    unsigned char h[16];
    if (fileSize - at < 8 || pread(fd, h, 8, at) != 8) return std::nullopt;
    TopBox box{quint32(bigEndian(h + 4, 4)), qint64(bigEndian(h, 4))};
    int header = 8;
    if (box.size == 1) {
        if (fileSize - at < 16 || pread(fd, h + 8, 8, at + 8) != 8) return std::nullopt;
        const quint64 large = bigEndian(h + 8, 8);
        if (large > quint64(std::numeric_limits<qint64>::max())) return std::nullopt;
        box.size = qint64(large);
        header = 16;
    }
    // Size 0 runs to the end of the file: a box still being written, never whole.
    if (box.size < header) return std::nullopt;
    return box;
}

std::optional<qint64> wholeFragmentsEnd(int fd) {
    struct stat st;
    if (fstat(fd, &st) != 0) return std::nullopt;
    const qint64 size = st.st_size;
    qint64 at = 0, whole = 0;
    bool header = false;
    bool fragmentOpen = false; // a fragment's header, waiting for its media data
    while (const auto box = topBoxAt(fd, at, size)) {
        if (box->size > size - at) break; // cut off
        if (box->type == fourcc("moof")) {
            if (fragmentOpen) break;
            fragmentOpen = true;
        } else if (fragmentOpen && box->type != fourcc("mdat")) {
            break; // a fragment without its data
        } else {
            fragmentOpen = false;
            header = header || box->type == fourcc("moov");
            whole = at + box->size;
        }
        at += box->size;
    }
    if (!header) return std::nullopt;
    return whole;
}

bool cutToWholeFragments(int fd) {
    const std::optional<qint64> whole = wholeFragmentsEnd(fd);
    struct stat st;
    if (!whole || fstat(fd, &st) != 0) return false;
    return st.st_size == *whole || ftruncate(fd, *whole) == 0;
}

MovieOutput::MovieOutput(const QString& path) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    // Read too: the file is cut back or amended after writing.
    fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) throw MovieError(QString::fromLocal8Bit(strerror(errno)));
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBuffer));
    io_ = buffer ? avio_alloc_context(buffer, kIoBuffer, 1, &fd_, nullptr, &writeAll, &seekTo) : nullptr;
    if (!io_ || avformat_alloc_output_context2(&context_, nullptr, "mov", name.constData()) < 0) {
        if (!io_) av_free(buffer);
        remove();
        throw MovieError(QStringLiteral("out of memory"));
    }
    context_->pb = io_;
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
}

MovieOutput::~MovieOutput() {
    close();
}

void MovieOutput::close() {
    if (context_) avformat_free_context(std::exchange(context_, nullptr));
    if (io_) {
        avio_flush(io_);
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void MovieOutput::remove() {
    close();
    QFile::remove(path_);
}

AVStream* MovieOutput::addStream(const AVCodecContext* encoder) {
    AVStream* s = avformat_new_stream(context_, nullptr);
    if (!s || avcodec_parameters_from_context(s->codecpar, encoder) < 0)
        throw MovieError(QStringLiteral("out of memory"));
    s->time_base = encoder->time_base;
    return s;
}

AVStream* MovieOutput::addCopy(const AVStream* from) {
    AVStream* s = avformat_new_stream(context_, nullptr);
    if (!s || avcodec_parameters_copy(s->codecpar, from->codecpar) < 0)
        throw MovieError(QStringLiteral("out of memory"));
    s->codecpar->codec_tag = 0;
    s->time_base = from->time_base;
    return s;
}

void MovieOutput::writeHeader(AVDictionary** options) {
    const int rc = avformat_write_header(context_, options);
    if (rc < 0) throw MovieError(avError(rc));
}

bool MovieOutput::write(AVPacket* packet, AVRational from, AVStream* to, bool interleaved) {
    av_packet_rescale_ts(packet, from, to->time_base);
    packet->stream_index = to->index;
    const int rc =
        interleaved ? av_interleaved_write_frame(context_, packet) : av_write_frame(context_, packet);
    av_packet_unref(packet);
    if (rc < 0 && error_.isEmpty()) error_ = avError(rc);
    return rc >= 0;
}

bool MovieOutput::writeTrailer() {
    const int rc = av_write_trailer(context_);
    avio_flush(io_);
    if (rc < 0 && error_.isEmpty()) error_ = avError(rc);
    if (io_->error < 0 && error_.isEmpty()) error_ = avError(io_->error);
    return rc >= 0 && io_->error >= 0;
}

CodecContext openSoundEncoder(bool globalHeader) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    CodecContext c(aac ? avcodec_alloc_context3(aac) : nullptr);
    if (!c.get()) throw MovieError(QStringLiteral("there's no AAC encoder"));
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = kSoundRate;
    av_channel_layout_default(&c->ch_layout, kSoundChannels);
    c->bit_rate = 160000;
    c->time_base = {1, kSoundRate};
    if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    const int rc = avcodec_open2(c.get(), aac, nullptr);
    if (rc < 0) throw MovieError(QStringLiteral("the AAC encoder didn't start (%1)").arg(avError(rc)));
    return c;
}

bool SoundEncoder::encode(const float* samples, qint64 frames, const std::function<bool(AVPacket*)>& out) {
    pending_.insert(pending_.end(), samples, samples + frames * kSoundChannels);
    const std::size_t whole = std::size_t(codec_->frame_size) * kSoundChannels;
    std::size_t used = 0;
    bool ok = true;
    for (; ok && pending_.size() - used >= whole; used += whole)
        ok = encodeFrame(used, codec_->frame_size, out);
    pending_.erase(pending_.begin(), pending_.begin() + std::ptrdiff_t(used));
    return ok;
}

bool SoundEncoder::flush(const std::function<bool(AVPacket*)>& out) {
    const int rest = int(pending_.size() / kSoundChannels);
    if (rest > 0 && !encodeFrame(0, rest, out)) return false; // the encoder takes a short last frame
    pending_.clear();
    return send(nullptr, out);
}

bool SoundEncoder::encodeFrame(std::size_t from, int count, const std::function<bool(AVPacket*)>& out) {
    Frame f;
    f.p->nb_samples = count;
    f.p->format = codec_->sample_fmt;
    f.p->sample_rate = kSoundRate;
    av_channel_layout_copy(&f.p->ch_layout, &codec_->ch_layout);
    if (av_frame_get_buffer(f.p, 0) < 0) return false;
    auto* left = reinterpret_cast<float*>(f.p->data[0]);
    auto* right = reinterpret_cast<float*>(f.p->data[1]);
    for (int i = 0; i < count; ++i) {
        left[i] = pending_[from + std::size_t(i) * 2];
        right[i] = pending_[from + std::size_t(i) * 2 + 1];
    }
    f.p->pts = pts_;
    pts_ += count;
    return send(f.p, out);
}

bool SoundEncoder::send(AVFrame* frame, const std::function<bool(AVPacket*)>& out) {
    if (avcodec_send_frame(codec_.get(), frame) < 0) return false;
    Packet packet;
    for (;;) {
        const int rc = avcodec_receive_packet(codec_.get(), packet.p);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
        if (rc < 0 || !out(packet.p)) return false;
    }
}

} // namespace vx
