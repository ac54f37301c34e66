#pragma once
#include "platform/MovieService.h"
#include "platform/media/FfmpegFile.h"

#include <QFile>
#include <optional>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace vx {

// libav* error codes as text.
QString avError(int code);

constexpr quint32 fourcc(const char (&t)[5]) {
    return quint32(uint8_t(t[0])) << 24 | quint32(uint8_t(t[1])) << 16 | quint32(uint8_t(t[2])) << 8 |
           quint32(uint8_t(t[3]));
}

// A top-level box of a QuickTime file: its type and whole size.
struct TopBox {
    quint32 type = 0;
    qint64 size = 0;
};
// The top-level box at `at` of a file of `fileSize` bytes, when its header is there and sane (it may
// still run past the end of the file).
std::optional<TopBox> topBoxAt(int fd, qint64 at, qint64 fileSize);

// Where a QuickTime file read from `fd` stops being whole: the end of its last complete top-level
// box, a fragment counting only once its media data is complete too. None when the file does not
// begin with a complete movie header, so there is nothing to keep.
std::optional<qint64> wholeFragmentsEnd(int fd);
// Cuts the file open as `fd` back to wholeFragmentsEnd; false when there is nothing whole to keep
// or the file could not be cut.
bool cutToWholeFragments(int fd);

// A QuickTime movie being written to a file that is created exclusively and readable by this
// user only.
class MovieOutput {
public:
    // Throws MovieError.
    explicit MovieOutput(const QString& path);
    ~MovieOutput();
    MovieOutput(const MovieOutput&) = delete;
    MovieOutput& operator=(const MovieOutput&) = delete;

    AVFormatContext* context() const { return context_; }
    QString path() const { return path_; }
    // A new stream for an encoder's output, or for a copy of `from`.
    AVStream* addStream(const AVCodecContext* encoder);
    AVStream* addCopy(const AVStream* from);
    // Throws MovieError.
    void writeHeader(AVDictionary** options);
    // A packet in `from` time units; false (and the error kept) when it could not be written.
    bool write(AVPacket* packet, AVRational from, AVStream* to, bool interleaved);
    bool writeTrailer();
    QString error() const { return error_; }
    // The file, for work on the written movie once its trailer is out.
    int descriptor() const { return fd_; }
    // Closes the file and removes it.
    void remove();

private:
    void close();
    QString path_;
    int fd_ = -1;
    AVIOContext* io_ = nullptr;
    AVFormatContext* context_ = nullptr;
    QString error_;
};

// Owners of libav* objects.
template <class T, T* (*Alloc)(), void (*Free)(T**)> struct Owned {
    T* p = Alloc();
    Owned() = default;
    ~Owned() { Free(&p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};
using Packet = Owned<AVPacket, av_packet_alloc, av_packet_free>;
using Frame = Owned<AVFrame, av_frame_alloc, av_frame_free>;

// The sound of every recording: AAC, 48 kHz, stereo, 160 kbit/s. Throws MovieError.
CodecContext openSoundEncoder(bool globalHeader);
constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;

// Encodes interleaved stereo float sound, frame by frame, into packets handed to `out`.
class SoundEncoder {
public:
    SoundEncoder(CodecContext codec) : codec_(std::move(codec)) {}
    AVCodecContext* codec() const { return codec_.get(); }
    // Sound in 48 kHz stereo frames; `flush` ends the stream. False when the encoder failed.
    bool encode(const float* samples, qint64 frames, const std::function<bool(AVPacket*)>& out);
    bool flush(const std::function<bool(AVPacket*)>& out);
    qint64 framesIn() const { return pts_ + qint64(pending_.size()) / kSoundChannels; }

private:
    bool encodeFrame(std::size_t from, int count, const std::function<bool(AVPacket*)>& out);
    bool send(AVFrame* frame, const std::function<bool(AVPacket*)>& out);
    CodecContext codec_;
    std::vector<float> pending_;
    qint64 pts_ = 0;
};

} // namespace vx
