#pragma once
#include "platform/MediaError.h"

#include <QString>
#include <memory>

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

namespace vx {

struct CodecContextFree {
    void operator()(AVCodecContext* c) const;
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

struct FrameFree {
    void operator()(AVFrame* f) const;
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
FramePtr makeFrame();

// One media file opened for reading: only local files, so a file that names other places (a
// playlist, a reference movie) never makes the program fetch anything.
class FfmpegFile {
public:
    // Throws MediaError when the file cannot be opened or read.
    explicit FfmpegFile(const QString& path);
    ~FfmpegFile();
    FfmpegFile(const FfmpegFile&) = delete;
    FfmpegFile& operator=(const FfmpegFile&) = delete;

    AVFormatContext* format() const { return format_; }
    // "The file “name” " followed by `what` and a full stop.
    QString describe(const QString& what) const;
    // A decoder for stream `index`; throws MediaError.
    CodecContext openDecoder(int index, const AVCodec* codec, int threads = 1) const;
    // The next decoded frame of stream `index`; false at the end of the file. Damaged packets are
    // skipped.
    bool nextFrame(AVCodecContext* decoder, int index, AVFrame* frame);
    // Back to the start for another pass; false when the file cannot seek.
    bool rewind(AVCodecContext* decoder, int index);

private:
    QString name_;
    AVFormatContext* format_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool held_ = false;     // packet_ waits for the decoder to take it
    bool draining_ = false; // the end was reached and the decoder told so
};

} // namespace vx
