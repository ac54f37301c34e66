#pragma once
#include "platform/MovieService.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vx {

// The live writer: H.264 and AAC into a fragmented QuickTime movie, so that a crash leaves every
// fragment written so far playable. Frames and sound wait in a bounded queue for the encoder's
// own thread; what finds the queue full is dropped by the caller.
class MovieEncoder final : public MovieWriter {
public:
    // Throws MovieError.
    MovieEncoder(const QString& path, const MovieFormat& format);
    ~MovieEncoder() override;

    QString path() const override { return path_; }
    Status status() const override;
    QString error() const override;
    bool pictureReady() const override;
    bool soundReady(int track) const override;
    void startSession(double at) override;
    void appendPicture(const QImage& frame, double at) override;
    void appendSound(int track, const AudioChunk& chunk) override;
    bool finish(double at) override;
    void cancel() override;

    struct Job {
        enum class Kind { start, picture, sound, finish, cancel } kind;
        double at = 0;
        QImage frame;
        int track = 0;
        AudioChunk chunk;
    };
    // The waiting job the encoder thread takes next: the first, but a picture ahead of the sound
    // before it unless that sound ended long before the picture.
    static std::deque<Job>::iterator nextJob(std::deque<Job>& jobs);

private:
    struct Encoding;
    void post(Job job);
    void run();
    void fail(const QString& reason);

    QString path_;
    std::unique_ptr<Encoding> encoding_; // the encoder thread's own
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Job> jobs_;
    int pictures_ = 0;
    std::vector<double> soundSeconds_;
    Status status_ = Status::writing;
    QString error_;
    bool ended_ = false;
    std::thread thread_;
};

} // namespace vx
